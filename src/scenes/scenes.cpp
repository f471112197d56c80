#include "scenes/scenes.h"


#include "engine/core/engine.h"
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
}  // namespace

const char* backdropPicture(const std::string& scene) {
    if (scene == "Start") return "bg_start";
    if (scene == "Select") return "bg_select";
    if (scene == "Game") return "bg_game";
    return "";
}

void registerAll(eng::Engine& engine) {
    if (!engine.system<OfferClosesWithItsScene>()) engine.addSystem<OfferClosesWithItsScene>();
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
