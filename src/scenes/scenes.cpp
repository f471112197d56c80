#include "scenes/scenes.h"

#include <string>


#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_system.h"
#include "game/shop/offer_dialog.h"
#include "game/game/game.h"
#include "scenes/ads_setup.h"
#include "scenes/drink_templates.h"
#include "scenes/game_scene.h"
#include "scenes/menu_templates.h"
#include "scenes/select_scene.h"
#include "scenes/sound_setup.h"
#include "scenes/start_scene.h"
#include "scenes/ui_build.h"
#include "scenes/shop_scene.h"

namespace scenes {

void setChosenDrink(eng::Engine& engine, int itemIndex) { Game::itemIndex(engine) = itemIndex; }

void createPersistentObjects(eng::Engine& engine) {
    if (eng::UiSystem* ui = engine.ui()) ui->minTextSize = ui::kMinTextSize;
    // In the order the others need them: the sound controller before the offer dialog that clicks.
    createSoundController(engine);
    createShopPersistentObjects(engine);
    createAdsControllers(engine);
}

namespace {
// The offer dialog outlives every scene, but its offer belongs to the screen it was opened on
// (the back key leaves the game whatever is open): when that screen goes, the offer goes with it.
class OfferClosesWithItsScene : public eng::EngineSystem {
public:
    void onSceneUnloading(eng::Engine& engine) override {
        if (popupInitText* d = popupInitText::Instance(engine).get()) d->closeForSceneChange();
    }
};

// The scene a player goes to next from each one (Play, a drink, back), whose backdrop — the
// largest picture each scene shows — decodes while this one still runs, once its own pictures
// have had a second; any other scene's starts decoding the moment it is asked for.
const char* likelyNextScene(const std::string& scene) {
    if (scene == "Start") return "Select";
    if (scene == "Select") return "Game";
    if (scene == "Game") return "Select";
    return "";
}

class NextSceneDecodesAhead : public eng::EngineSystem {
public:
    void onSceneLoaded(eng::Engine&, const std::string& name) override {
        next_ = likelyNextScene(name);
        framesLeft_ = kAfterFrames;
    }
    void onLateFrame(eng::Engine& engine, float) override {
        if (next_.empty() || --framesLeft_ > 0) return;
        engine.sprites().decodeAhead(backdropPicture(next_));
        next_.clear();
    }
    void onSceneRequested(eng::Engine& engine, const std::string& name) override {
        engine.sprites().decodeAhead(backdropPicture(name));
    }

private:
    static constexpr int kAfterFrames = 60;
    std::string next_;
    int framesLeft_ = 0;
};
}  // namespace

const char* backdropPicture(const std::string& scene) {
    if (scene == "Start") return "bg_start";
    if (scene == "Select") return "bg_select";
    if (scene == "Game") return "bg_game";
    return "";
}

void registerAll(eng::Engine& engine) {
    if (!engine.system<OfferClosesWithItsScene>()) engine.addSystem<OfferClosesWithItsScene>();
    if (!engine.system<NextSceneDecodesAhead>()) engine.addSystem<NextSceneDecodesAhead>();
    registerDrinkTemplates(engine);
    registerMenuTemplates(engine);
    engine.registerScene("Start", [](eng::Engine& e) {
        createPersistentObjects(e);
        buildStartScene(e);
    });
    engine.registerScene("Select", [](eng::Engine& e) {
        createPersistentObjects(e);
        buildSelectScene(e);
    });
    engine.registerScene("Game", [](eng::Engine& e) {
        createPersistentObjects(e);
        buildGameScene(e);
    });
}

}  // namespace scenes
