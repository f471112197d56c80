// Swipe detection: drag lengths, the classification bands, the touch switch and the mouse path.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/game/game_ui.h"
#include "game/game/swipe_manager.h"

namespace {

class SwipeTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = &engine.addSystem<eng::Input>();
        input->setScreenSize(540, 960);
        swipe = engine.createObject("Swipe")->addComponent<SwipeManager>();
        swipe->touch(true);
        engine.step(0.f);
    }
    // Window pixels: origin top-left, y down; the detector sees y up.
    void finger(eng::TouchPhase ph, eng::Vec2 windowPx) {
        input->queueTouch(0, ph, windowPx);
        engine.step(1.f / 60.f);
    }
    eng::Engine engine;
    eng::Input* input = nullptr;
    SwipeManager* swipe = nullptr;
};

TEST_F(SwipeTest, DragVectorsAreClassifiedWithStrictBands) {
    struct Case {
        eng::Vec2 drag;  // y up
        Swipe expect;
    };
    const Case cases[] = {
        {{0, 4}, Swipe::None},       // shorter than minSwipeLength
        {{0, 5}, Swipe::Up},         // exactly the minimum counts
        {{0, -50}, Swipe::Down},
        {{-50, 0}, Swipe::Left},
        {{50, 10}, Swipe::Right},
        {{50, 50}, Swipe::None},     // 45°: no new direction, keeps None
    };
    for (const Case& c : cases) {
        SwipeManager::swipeDirection(engine) = Swipe::None;
        const eng::Vec2 start{200, 500};
        finger(eng::TouchPhase::Began, start);
        finger(eng::TouchPhase::Moved, {start.x + c.drag.x, start.y - c.drag.y});
        EXPECT_EQ(SwipeManager::swipeDirection(engine), c.expect) << c.drag.x << "," << c.drag.y;
        finger(eng::TouchPhase::Ended, {start.x + c.drag.x, start.y - c.drag.y});
        engine.step(1.f / 60.f);
    }
    // A unit drag exactly on a band's edge is not Up, and not steep enough to be Left or Right.
    EXPECT_EQ(SwipeManager::classify({0.5f, 0.8660254f}, Swipe::Down), Swipe::Down);
    EXPECT_EQ(SwipeManager::classify({-0.49f, 0.87f}, Swipe::None), Swipe::Up);
}

TEST_F(SwipeTest, DirectionHoldsAfterLiftUntilAFrameWithoutTouchAndSwitchOffReadsNone) {
    finger(eng::TouchPhase::Began, {100, 500});
    finger(eng::TouchPhase::Moved, {100, 400});
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::Up);
    finger(eng::TouchPhase::Moved, {100, 510});  // back near the start, then downwards
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::Down);
    finger(eng::TouchPhase::Ended, {100, 510});
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::Down) << "the lifted touch keeps the last direction";
    engine.step(1.f / 60.f);  // no touch: the mouse path writes None
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::None);

    swipe->touch(false);
    finger(eng::TouchPhase::Began, {100, 500});
    finger(eng::TouchPhase::Moved, {100, 300});
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::None);
}

TEST_F(SwipeTest, MousePathAndSecondFingerIgnored) {
    input->queueMouseButton(0, true, {300, 300});
    engine.step(1.f / 60.f);
    // Held: step 1 writes None, step 2 measures the drag from where the button went down.
    input->queueMouseMove({200, 300});
    engine.step(1.f / 60.f);
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::Left);
    input->queueMouseButton(0, false, {180, 300});
    engine.step(1.f / 60.f);
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::None);

    input->queueTouch(0, eng::TouchPhase::Began, {100, 500});
    input->queueTouch(1, eng::TouchPhase::Began, {300, 500});
    engine.step(1.f / 60.f);
    input->queueTouch(1, eng::TouchPhase::Moved, {300, 200});
    engine.step(1.f / 60.f);
    EXPECT_EQ(SwipeManager::swipeDirection(engine), Swipe::None) << "only the first touch counts";
}

TEST(GameUiPulse, HintAlphaPingPongs) {
    // Up from 0.2 to 1 over 0.8 s and down again: a 1.6 s period.
    const struct {
        double seconds;
        float alpha;
    } cases[] = {{0.0, 0.2f}, {0.4, 0.6f}, {0.8, 1.0f}, {1.2, 0.6f}, {1.6, 0.2f}, {2.0, 0.6f}, {2.4, 1.0f}};
    for (const auto& c : cases) EXPECT_NEAR(GameUI::hintAlpha(c.seconds), c.alpha, 1e-5f) << "at " << c.seconds << " s";
}

}  // namespace

namespace {

// The HUD throws the stack once per gesture: a swipe arms it, only a None report re-arms it.
TEST(GameUiThrow, OneThrowPerGestureAndDownNeverThrows) {
    eng::Engine engine;
    engine.addSystem<eng::PhysicsWorld>().setGravity({0.f, 0.f});
    auto* hud = engine.createObject("Canvas")->addComponent<GameUI>();
    eng::RigidBody2D* bodies[2];
    for (int i = 0; i < 2; ++i) {
        eng::Engine::BuildScope scope(engine);
        auto* o = engine.createObject("thing");
        o->setPosition({static_cast<float>(i) * 3.f, 0.f, 0.f});
        bodies[i] = o->addComponent<eng::RigidBody2D>();
        bodies[i]->setMass(10.f);
        o->addComponent<eng::CircleCollider2D>()->radius = 0.5f;
        hud->SetSteck(o);
    }
    hud->SetSteck(&bodies[0]->object());  // pushed twice: thrown twice
    engine.step(0.02f);

    auto vy = [&](int i) { return bodies[i]->velocity().y; };
    SwipeManager::swipeDirection(engine) = Swipe::Up;
    engine.step(0.02f);
    EXPECT_TRUE(hud->swipeThrown());
    EXPECT_NEAR(vy(1), 85.f * 0.6f / 10.f, 1e-3f) << "an impulse of 85 × the throw vector";
    EXPECT_NEAR(vy(0), 2.f * 85.f * 0.6f / 10.f, 1e-3f) << "an entry pushed twice gets two impulses";
    for (Swipe s : {Swipe::Up, Swipe::Left, Swipe::Down, Swipe::Right}) {
        SwipeManager::swipeDirection(engine) = s;
        engine.step(0.02f);
    }
    EXPECT_NEAR(vy(1), 85.f * 0.6f / 10.f, 1e-3f) << "no second throw until the detector reports None";
    const float upVx = bodies[1]->velocity().x;
    EXPECT_LE(std::fabs(upVx), 85.f * 0.1f / 10.f + 1e-3f) << "an upward throw leans at most 0.1 sideways";

    SwipeManager::swipeDirection(engine) = Swipe::None;
    engine.step(0.02f);
    EXPECT_FALSE(hud->swipeThrown());
    SwipeManager::swipeDirection(engine) = Swipe::Down;
    engine.step(0.02f);
    EXPECT_FALSE(hud->swipeThrown()) << "Down never throws";
    SwipeManager::swipeDirection(engine) = Swipe::Right;
    engine.step(0.02f);
    const float vx = bodies[1]->velocity().x - upVx;
    EXPECT_GE(vx, 85.f * 0.21f / 10.f - 1e-3f);
    EXPECT_LE(vx, 85.f * 0.41f / 10.f + 1e-3f);
    EXPECT_NEAR(vy(1), 85.f * (0.6f + 0.2f) / 10.f, 1e-3f);

    // An entry destroyed by other means stays in the list but is skipped; DestroyStack drops it.
    engine.destroy(&bodies[1]->object());
    engine.step(0.02f);
    EXPECT_EQ(hud->ReturnList().size(), 3u);
    auto* stray = engine.createObject("not on the stack");
    hud->DestroyStack(stray);
    EXPECT_EQ(hud->ReturnList().size(), 2u) << "only the two entries of the live thing remain";
    SwipeManager::swipeDirection(engine) = Swipe::None;
}

}  // namespace
