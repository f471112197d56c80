// Two engines running two games side by side in one process: each reaches only its own "one X",
// its own swipe, its own stored state and its own canvases, and one ending leaves the other whole.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ad_controller.h"
#include "game/ads/native_featues.h"
#include "game/ads/show_video_ad.h"
#include "game/audio/sound_controller.h"
#include "game/game/game.h"
#include "game/game/game_ui.h"
#include "game/game/swipe_manager.h"
#include "game/shop/fruits.h"
#include "game/shop/offer_dialog.h"
#include "game/wallet/wallet.h"
#include "scenes/scenes.h"

namespace {

/// One game on a headless display of its own, as far as the Game scene.
struct OneGame {
    // The order of the steps matters: the display is opened before the render system gets its
    // pointer, the input learns the size of the opened display, and the systems are in place
    // before the scenes are registered and the long-lived objects made. The scene load comes last
    // because it needs all of that.
    OneGame() {
        eng::Display::Config cfg;
        cfg.width = 540;
        cfg.height = 960;
        cfg.headless = true;
        cfg.resizable = false;
        std::string error;
        // EXPECT, since gtest's ASSERT macros cannot be used in a constructor; a display that
        // fails to open is reported and the set-up goes on.
        EXPECT_TRUE(display.open(cfg, error)) << error;
        input = &engine.addSystem<eng::Input>();
        input->setScreenSize(display.width(), display.height());
        engine.addSystem<eng::RenderSystem>(&display);
        engine.addSystem<eng::UiSystem>();
        engine.addSystem<eng::PhysicsWorld>();
        scenes::registerAll(engine);
        scenes::createPersistentObjects(engine);
        engine.loadSceneNow("Game");
        frames(5);
    }
    // Steps only this engine, by a fixed 1/60 s a frame, so the other game stands still unless its
    // own frames() is called.
    void frames(int n) {
        for (int i = 0; i < n; ++i) engine.step(1.f / 60.f);
    }

    eng::Display display;  // closed after the engine's objects are gone
    eng::Engine engine;
    eng::Input* input = nullptr;
};

class TwoGamesTest : public ::testing::Test {
protected:
    // The two roots are set without naming an engine, so both games share them, and they must be
    // set before either game is built.
    void SetUp() override {
        eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
        eng::setDataRoot(QUAFFORA_TEST_BINARY_DIR "/data");
        a = std::make_unique<OneGame>();
        // Built while the first game is already running, so anything its start-up overwrites in
        // shared state shows in the first.
        b = std::make_unique<OneGame>();
    }
    // Pointers rather than plain members, so that a test can end one game half way with reset().
    std::unique_ptr<OneGame> a, b;
};

// The accessor is a plain function pointer, so a lambda passed here can capture nothing and has
// only the engine it is given. T cannot be deduced from a lambda, which is why each call names it.
template <class T>
void expectOwnOne(const OneGame& a, const OneGame& b, T* (*of)(const eng::Engine&), const char* what) {
    T* inA = of(a.engine);
    T* inB = of(b.engine);
    // On failure this leaves the helper only; the test goes on with the next type. It also guards
    // the dereferences below.
    ASSERT_TRUE(inA && inB) << what << ": each game has its own";
    EXPECT_NE(inA, inB) << what;
    // Two different pointers would also pass if the games had each other's object; the way back to
    // the engine rules that out.
    EXPECT_EQ(&inA->engine(), &a.engine) << what;
    EXPECT_EQ(&inB->engine(), &b.engine) << what;
}

TEST_F(TwoGamesTest, EachGameReachesOnlyItsOwnOnes) {
    expectOwnOne<SoundController>(*a, *b, [](const eng::Engine& e) { return SoundController::Instance(e).get(); }, "sound");
    expectOwnOne<GameUI>(*a, *b, [](const eng::Engine& e) { return GameUI::Instance(e).get(); }, "HUD");
    expectOwnOne<Fruits>(*a, *b, [](const eng::Engine& e) { return Fruits::Instance(e).get(); }, "catalogue");
    expectOwnOne<popupInitText>(*a, *b, [](const eng::Engine& e) { return popupInitText::Instance(e).get(); }, "dialog");
    expectOwnOne<AdController>(*a, *b, [](const eng::Engine& e) { return AdController::Instance(e).get(); }, "ads");
    expectOwnOne<ShowVideoAd>(*a, *b, [](const eng::Engine& e) { return ShowVideoAd::inst(e).get(); }, "video");
    expectOwnOne<NativeFeatues>(*a, *b, [](const eng::Engine& e) { return NativeFeatues::inst(e).get(); }, "toast");
    expectOwnOne<Game>(*a, *b, [](const eng::Engine& e) { return Game::Instance(e).get(); }, "game");
    // Instance returns one object even if there were two, so the count is checked as well.
    EXPECT_EQ(a->engine.allComponents<popupInitText>().size(), 1u);
    EXPECT_EQ(b->engine.allComponents<popupInitText>().size(), 1u);
}

TEST_F(TwoGamesTest, ASwipeCoinsTheChosenDrinkAndAStoredStateStayInTheirGame) {
    // A drag across the first game's screen (window pixels, y down: upwards).
    a->input->queueTouch(0, eng::TouchPhase::Began, {270.f, 700.f});
    // The press and the move get a frame each. From y 700 to y 400 the finger travels 300 pixels
    // up with x unchanged.
    a->frames(1);
    a->input->queueTouch(0, eng::TouchPhase::Moved, {270.f, 400.f});
    a->frames(1);
    // The second game runs as many frames as the first, so its None is not just the result of
    // standing still.
    b->frames(2);
    EXPECT_EQ(SwipeManager::swipeDirection(a->engine), Swipe::Up);
    EXPECT_EQ(SwipeManager::swipeDirection(b->engine), Swipe::None);

    Wallet::of(a->engine).earn(5);
    EXPECT_EQ(a->engine.settings().getString("Scores"), "5");
    EXPECT_EQ(Wallet::of(b->engine).balance(), 0) << "a coin earned in one game is not the other's";
    EXPECT_FALSE(b->engine.settings().has("Scores"));
    // itemIndex returns a reference, so this assignment writes the first game's value in place.
    Game::itemIndex(a->engine) = 3;
    EXPECT_EQ(Game::itemIndex(b->engine), 0);

    a->engine.settings().setString("mute_sound", "True");
    EXPECT_TRUE(SoundController::MuteState(a->engine));
    EXPECT_FALSE(SoundController::MuteState(b->engine));
}

TEST_F(TwoGamesTest, OneGameEndingLeavesTheOtherWhole) {
    // Kept to compare identity later: a dialog destroyed and made again would not satisfy the
    // test.
    popupInitText* dialog = popupInitText::Instance(a->engine).get();
    b.reset();
    // Half a second of play after the other engine and display are gone, time for a use of
    // something they took with them to show.
    a->frames(30);
    EXPECT_EQ(popupInitText::Instance(a->engine).get(), dialog);
    a->engine.loadSceneNow("Start");
    a->frames(5);
    EXPECT_EQ(popupInitText::Instance(a->engine).get(), dialog) << "the dialog outlives the scene load";
    EXPECT_TRUE(AdController::Instance(a->engine));
}

}  // namespace
