// The real menus on a headless display: every scene and template registered, an in-memory
// settings store, and presses delivered through the UI as a pointer would make them.
#pragma once

#include <memory>
#include <string>

#include "engine/core/assets.h"
#include "engine/core/scene_object.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/ui_fixture.h"
#include "game/shop/offer_dialog.h"
#include "platform/os/os.h"
#include "scenes/scenes.h"

namespace menutest {

class MenusTest : public uitest::UiTest {
protected:
    void SetUp() override {
        eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
        eng::setDataRoot(QUAFFORA_TEST_BINARY_DIR "/data");
        plat::setSystemLanguageOverride(std::string("English"));
        uitest::UiTest::SetUp();
        store = &engine.settings();
        scenes::registerAll(engine);
        scenes::createPersistentObjects(engine);
        ASSERT_TRUE(popupInitText::Instance(engine)) << "the offer dialog lives from the first scene on";
    }
    void TearDown() override {
        plat::setSystemLanguageOverride(std::nullopt);
    }

    void load(const std::string& scene) {
        engine.loadSceneNow(scene);
        step(2);  // starts the screen and lays it out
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

    eng::SettingsStore* store = nullptr;  // the engine's
};

}  // namespace menutest
