// The shop on a headless display: the real scenes, templates, catalogue and offer dialog, an
// in-memory settings store, physics, and presses delivered through the UI as a finger makes them.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_fixture.h"
#include "game/audio/sound_controller.h"
#include "game/drink/drink.h"
#include "game/game/game.h"
#include "game/game/game_ui.h"
#include "game/shop/fruits.h"
#include "game/wallet/wallet.h"
#include "game/shop/offer_dialog.h"
#include "platform/os/os.h"
#include "scenes/scenes.h"

namespace shoptest {

class ShopTest : public uitest::UiTest {
protected:
    void SetUp() override {
        eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
        eng::setDataRoot(QUAFFORA_TEST_BINARY_DIR "/data");
        plat::setSystemLanguageOverride(std::string("English"));
        uitest::UiTest::SetUp();
        store = &engine.settings();
        engine.addSystem<eng::PhysicsWorld>();
        scenes::registerAll(engine);
        scenes::createPersistentObjects(engine);
        engine.recorder().drainSounds();
        ASSERT_TRUE(popupInitText::Instance(engine));
        ASSERT_TRUE(Fruits::Instance);
    }
    void TearDown() override {
        plat::setSystemLanguageOverride(std::nullopt);
    }

    /// Loads the game scene for a drink and runs until the drink exists and has started.
    Drink* loadGame(int itemIndex) {
        Game::itemIndex = itemIndex;
        engine.loadSceneNow("Game");
        for (int i = 0; i < 10 && !(Game::Instance(engine) && Game::Instance(engine)->drink); ++i) step();
        step();
        return Game::Instance(engine) ? Game::Instance(engine)->drink.get() : nullptr;
    }

    /// A press and release of the named button, each at a frame start, as a finger makes them.
    void tap(const std::string& name) {
        ASSERT_TRUE(ui->tapButton(engine, name, true)) << "no button " << name;
        step();
        ASSERT_TRUE(ui->tapButton(engine, name, false)) << name << " went away";
        step();
    }

    popupInitText& dialog() { return *popupInitText::Instance(engine); }

    double coins() const { return Wallet::of(engine).balance(); }
    void setCoins(double v) { Wallet::of(engine).set(v); }

    eng::SettingsStore* store = nullptr;  // the engine's
};

}  // namespace shoptest
