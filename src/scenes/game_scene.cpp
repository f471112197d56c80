#include "scenes/game_scene.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_system.h"
#include "game/game/game.h"
#include "game/game/game_ui.h"
#include "game/game/swipe_area.h"
#include "game/game/swipe_manager.h"
#include "game/shop/checker_popup.h"
#include "game/shop/clear_of_shop_panels.h"
#include "game/localisation/localization.h"
#include "game/localisation/localize_text.h"
#include "game/shop/checker_popup.h"
#include "game/shop/offer_dialog.h"
#include "scenes/ads_setup.h"
#include "scenes/camera_scene.h"
#include "scenes/shop_scene.h"
#include "scenes/ui_build.h"
#include "scenes/scenes.h"

namespace scenes {
namespace {

// The painted background is as wide as a 9:16 view of orthographic size 5.
constexpr float kBackgroundWidth = 10.f * 1080.f / 1920.f;

void buildHud(eng::Engine& e, GameUI& hud, eng::SceneObject* canvas) {
    using namespace ui;

    eng::Image* plate = image(e, "CoinPlate", canvas, at({0.f, 1.f}, {40.f, -40.f}, {480.f, 140.f}, {0.f, 1.f}),
                              "ui_coin_plate");
    image(e, "Coin", &plate->object(), at({0.f, 0.5f}, {68.f, 3.f}, {112.f, 112.f}), "ui_icon_coin");
    hud.scorestextInGame = coinsLabel(e, "scorestextInGame", &plate->object(), hex("#FFF3D6"));

    hud.Back = iconButton(e, "Back", canvas, at({1.f, 1.f}, {-40.f, -40.f}, {170.f, 170.f}, {1.f, 1.f}), "ui_icon_back");

    eng::Text* hint = fittedText(e, "shakeText", canvas, at({0.5f, 0.5f}, {0.f, 330.f}, {900.f, 200.f}),
                                 Localization::inst->Entry("game_shake").EngBody, 130.f, eng::Color::white(), true,
                                 eng::HorizontalAlign::Center, true);
    hint->object().setActive(false);
    hud.shakeText = hint;

    // Phones tilt and shake; a desktop player needs to be told which keys do that. On a dark plate
    // of its own, as the drink behind may be white foam, under the coins between the button
    // columns: high in the glass, where it hides nothing of a last sip.
    // Between the camera switch (right edge 210) and the shop tabs (left edge 880), wide enough
    // for each line at the smallest text size; tall enough for a fourth line, as a long line of
    // a language may wrap once at the smallest size.
    eng::Image* keysPlate = image(e, "DesktopHintPlate", canvas, at({0.5f, 1.f}, {5.f, -222.f}, {664.f, 186.f}, {0.5f, 1.f}),
                              "ui_toast", {1.f, 1.f, 1.f, 0.88f});
    keysPlate->border = {80.f, 80.f, 80.f, 80.f};
    keysPlate->pixelsPerUnitMultiplier = 160.f / 100.f;  // corners of 50 units
    // Lines where one would be too small to read: the tilt, then the rest, the way back last.
    auto twoLines = [](std::string text) {
        if (const size_t gap = text.find("   "); gap != std::string::npos) text.replace(gap, 3, "\n");
        const size_t last = text.rfind("   ");
        if (last != std::string::npos && text.find("   ") != last) text.replace(last, 3, "\n");
        return text;
    };
    eng::Text* keys = fittedText(e, "DesktopHint", &keysPlate->object(), fill(),
                                 twoLines(Localization::inst->Entry("game_keys").EngBody), 32.f, {1.f, 1.f, 1.f, 0.92f},
                                 false, eng::HorizontalAlign::Center, false);
    keys->rect()->sizeDelta = {-100.f, -12.f};  // clear of the round corners
    keys->object().addComponent<LocalizeText>()->text_ru = twoLines(Localization::inst->Entry("game_keys").RuBody);
}

// While a shop panel is open the shake hint moves into the room left of it (the panels' left edge
// is 520 units from the screen's left; the hint keeps 40 from the screen's edge and 20 from the panel).
void keepHintClearOfShop(GameUI& hud, checker_popup* tabs) {
    if (!hud.shakeText || !tabs) return;
    auto* clear = hud.shakeText->object().addComponent<ClearOfShopPanels>();
    clear->tabs = tabs;
    clear->openPosition = {(40.f + 500.f) * 0.5f - 540.f, 330.f};
    clear->openSize = {460.f, 200.f};
}

}  // namespace

void buildGameScene(eng::Engine& e) {
    // Back to front: the painted background, then the cameras (the drink's over the main one),
    // then the HUD.
    eng::Canvas* back = eng::Canvas::create(e, "Background", eng::CanvasLayer::Background);
    ui::backdrop(e, &back->object(), backdropPicture("Game"));
    const CameraViews cameraViews = addCameraViews(e, &back->object());

    eng::SceneObject* camObj = e.createObject("Main Camera");
    camObj->setPosition({0.f, 0.f, -10.f});
    auto* cam = camObj->addComponent<eng::Camera>();
    cam->isMain = true;
    cam->orthographicSize = 5.f;
    cam->cullingMask = 1u << 0;
    cam->clearMode = eng::Camera::ClearMode::Nothing;

    eng::SceneObject* bg = e.createObject("Background");
    auto* bgRenderer = bg->addComponent<eng::SpriteRenderer>(e.sprites().get(backdropPicture("Game")));
    bgRenderer->drawMode = eng::SpriteRenderer::DrawMode::Sized;
    bgRenderer->size = {kBackgroundWidth, 10.f};

    eng::SceneObject* gameObj = e.createObject("Game");
    gameObj->addComponent<Game>()->bgRenderer = bgRenderer;

    // The binding runs before the detector in each frame, so a touch is measured from its first frame.
    eng::SceneObject* swipeObj = e.createObject("SwipeManager");
    auto* area = swipeObj->addComponent<SwipeArea>();
    area->swipe = swipeObj->addComponent<SwipeManager>();

    eng::Canvas* hudCanvas = eng::Canvas::create(e, "Canvas", eng::CanvasLayer::Hud);
    hudCanvas->keepToSafeArea = true;  // the glass picture in it reaches past, to the screen's edges
    auto* hud = hudCanvas->object().addComponent<GameUI>();
    buildHud(e, *hud, &hudCanvas->object());
    keepHintClearOfShop(*hud, buildGameShop(e, &hudCanvas->object()));
    addCameraSwitches(e, &hudCanvas->object(), cameraViews);

    // The arrow keys tilt the glass while no shop panel or offer is open; then they move the focus.
    if (eng::UiSystem* ui = e.ui()) {
        // Looked up at the first frame: the scene's components are not indexed while it is built.
        ui->setArrowKeysToGame([&e, panels = eng::Ref<checker_popup>()]() mutable {
            if (!panels.get()) panels = e.findComponent<checker_popup>();
            const checker_popup* c = panels.get();
            const popupInitText* d = popupInitText::Instance(e).get();
            return (!c || c->status == popup_stat::all_close) && !(d && d->isOpen());
        });
    }
}

}  // namespace scenes
