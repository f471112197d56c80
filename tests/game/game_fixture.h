// The whole game on a headless display, for the game's unit tests: every scene and template
// registered, the objects that live for the whole run made, an in-memory settings store, physics,
// English texts, and presses delivered through the UI as a finger makes them. The OS overrides are
// cleared after every test by tests/support/os_overrides_reset.cpp; everything else a test
// changes lives in its own engine.
#pragma once

#include <string>

#include "engine/core/assets.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_fixture.h"
#include "game/shop/offer_dialog.h"
#include "game/wallet/wallet.h"
#include "platform/os/os.h"
#include "scenes/scenes.h"

namespace gametest {

class GameTest : public uitest::UiTest {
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
        ASSERT_TRUE(popupInitText::Instance(engine)) << "the offer dialog lives from the first scene on";
    }

    /// Loads a scene and runs two frames: the screen has started and is laid out.
    void load(const std::string& scene) {
        engine.loadSceneNow(scene);
        step(2);
    }

    /// A press and release of the named button, each at a frame start, as a finger makes them.
    void tap(const std::string& name) {
        ASSERT_TRUE(ui->tapButton(engine, name, true)) << "no button " << name;
        step();
        ASSERT_TRUE(ui->tapButton(engine, name, false)) << name << " went away";
        step();
    }

    template <class T>
    T* find() const {
        return engine.findComponent<T>();
    }

    popupInitText& dialog() { return *popupInitText::Instance(engine); }
    double coins() const { return Wallet::of(engine).balance(); }
    void setCoins(double v) { Wallet::of(engine).set(v); }

    eng::SettingsStore* store = nullptr;  // the engine's
};

}  // namespace gametest
