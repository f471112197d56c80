// Tweens of a rect's local x: out-quad by default on the game clock, stopped where they stand,
// replaced by a newer tween of the same property, completion callbacks.
#include <cmath>

#include "engine/ui/tween.h"
#include "engine/ui/ui_fixture.h"

namespace {

TEST(Ease, OutQuadValues) {
    struct Case {
        float t, value;
    };
    for (const Case& c : {Case{0.f, 0.f}, Case{0.25f, 0.4375f}, Case{0.5f, 0.75f}, Case{0.75f, 0.9375f},
                          Case{1.f, 1.f}, Case{-1.f, 0.f}, Case{2.f, 1.f}})
        EXPECT_FLOAT_EQ(eng::applyEase(eng::Ease::OutQuad, c.t), c.value) << c.t;
    EXPECT_FLOAT_EQ(eng::applyEase(eng::Ease::InOutQuad, 0.25f), 0.125f);
    EXPECT_FLOAT_EQ(eng::applyEase(eng::Ease::Linear, 0.3f), 0.3f);
}

class TweenTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        frame = rect("Frame", {0.f, 0.f}, {800.f, 400.f});
        frame2 = rect("Frame2", {800.f, 0.f}, {800.f, 400.f});
    }
    eng::UiRect* frame = nullptr;
    eng::UiRect* frame2 = nullptr;
};

TEST_F(TweenTest, MovesLocalXWithOutQuadOnTheGameClock) {
    bool done = false;
    // 0.3 s at 60 frames a second: 18 frames; each frame's late work counts that frame.
    eng::TweenHandle h = eng::tween::moveLocalX(*frame, -800.f, 0.3f, [&] { done = true; });
    eng::tween::moveLocalX(*frame2, 0.f, 0.3f);
    for (int f = 1; f <= 17; ++f) {
        step();
        const float t = static_cast<float>(f) / 18.f;
        ASSERT_NEAR(frame->localX(), -800.f * (t * (2.f - t)), 0.05f) << "frame " << f;
        ASSERT_NEAR(frame2->localX(), 800.f - 800.f * (t * (2.f - t)), 0.05f) << "frame " << f;
        ASSERT_TRUE(h.running());
        ASSERT_FALSE(done);
    }
    step();
    EXPECT_FLOAT_EQ(frame->localX(), -800.f);
    EXPECT_FLOAT_EQ(frame2->localX(), 0.f);
    EXPECT_TRUE(done);
    EXPECT_FALSE(h.running());
    EXPECT_EQ(ui->tweens().count(), 0u);
}

TEST_F(TweenTest, StopsWhereItStandsAndANewTweenStartsFromThere) {
    bool firstDone = false, secondDone = false;
    eng::TweenHandle first = eng::tween::moveLocalX(*frame, -800.f, 0.3f, [&] { firstDone = true; });
    step(9);  // half way in time: three quarters of the way
    const float mid = frame->localX();
    EXPECT_NEAR(mid, -600.f, 0.05f);

    // A slide button stops the frame's tweens, then slides it back from where it stands.
    EXPECT_EQ(eng::tween::stopAll(*frame), 1);
    EXPECT_FALSE(first.running());
    step(3);
    EXPECT_FLOAT_EQ(frame->localX(), mid) << "stopped where it stood";
    eng::tween::moveLocalX(*frame, 0.f, 0.3f, [&] { secondDone = true; });
    step();
    EXPECT_NEAR(frame->localX(), mid * (1.f - eng::applyEase(eng::Ease::OutQuad, 1.f / 18.f)), 0.05f);
    step(17);
    EXPECT_FLOAT_EQ(frame->localX(), 0.f);
    EXPECT_TRUE(secondDone);
    EXPECT_FALSE(firstDone) << "a stopped tween never completes";

    // One tween per property: a newer one replaces the running one (no completion for the old).
    bool replacedDone = false;
    eng::TweenHandle a = eng::tween::moveLocalX(*frame, 500.f, 1.f, [&] { replacedDone = true; });
    step(6);
    const float at = frame->localX();
    eng::TweenHandle b = eng::tween::moveLocalX(*frame, at, 0.1f);
    EXPECT_FALSE(a.running());
    EXPECT_TRUE(b.running());
    step(10);
    EXPECT_FLOAT_EQ(frame->localX(), at);
    EXPECT_FALSE(replacedDone);

    // A tween of a destroyed rect ends quietly; a handle's stop() is the same as stopAll here.
    eng::TweenHandle c = eng::tween::moveLocalX(*frame2, -300.f, 1.f);
    engine.destroy(&frame2->object());
    step(2);
    EXPECT_FALSE(c.running());
    c.stop();
}

TEST_F(TweenTest, CompletionMayStartTheNextTween) {
    int legs = 0;
    std::function<void()> next = [&] {
        if (++legs < 3) eng::tween::moveLocalX(*frame, legs % 2 ? 0.f : 100.f, 0.05f, next);
    };
    eng::tween::moveLocalX(*frame, 100.f, 0.05f, next);
    step(20);
    EXPECT_EQ(legs, 3);
    EXPECT_FLOAT_EQ(frame->localX(), 100.f);
}

}  // namespace
