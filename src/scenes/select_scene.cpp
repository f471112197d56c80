#include "scenes/select_scene.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/wheel_pager.h"
#include "game/localisation/localization.h"
#include "game/menus/select_ui.h"
#include "platform/os/os.h"
#include "scenes/menu_motion.h"
#include "scenes/ui_build.h"
#include "scenes/scenes.h"

namespace scenes {
namespace {

// SelectUI slides the frames by 800 units, so each frame, and the window that shows one, is
// 800 wide; the arrows sit in the margins beside the window.
constexpr float kFrameW = 800.f;
constexpr float kFrameH = 1010.f;
constexpr float kRowH = 300.f;
constexpr float kRowStep = 345.f;
constexpr float kWindowY = -40.f;

const eng::Color kLight = ui::hex("#FFF3D6");

eng::UiRect* buildFrame(eng::Engine& e, const char* name, eng::SceneObject* window, float x,
                        std::vector<eng::UiRect*>& rows) {
    using namespace ui;
    eng::UiRect* frame = rect(e, name, window, at({0.5f, 0.5f}, {x, 0.f}, {kFrameW, kFrameH}));
    for (int r = 0; r < 3; ++r) {
        eng::UiRect* row = rect(e, "Row" + std::to_string(r), &frame->object(),
                                at({0.5f, 0.5f}, {0.f, kRowStep * static_cast<float>(1 - r)}, {kFrameW, kRowH}));
        auto* group = row->object().addComponent<eng::HorizontalLayoutGroup>();
        group->spacing = 25.f;
        group->childAlignment = eng::ChildAlignment::MiddleCenter;
        rows.push_back(row);
    }
    return frame;
}

}  // namespace

void buildSelectScene(eng::Engine& e) {
    using namespace ui;
    const bool ru = plat::systemLanguage() == "Russian";

    eng::Canvas* back = eng::Canvas::create(e, "Background", eng::CanvasLayer::Background);
    backdrop(e, &back->object(), backdropPicture("Select"));
    addBubbles(e, &back->object());

    eng::Canvas* canvas = eng::Canvas::create(e, "Canvas", eng::CanvasLayer::Hud);
    canvas->keepToSafeArea = true;
    eng::SceneObject* root = &canvas->object();
    auto* select = root->addComponent<SelectUI>();

    // ui_coin_plate: the coin's socket is at the left, the number runs from x 132 to 450 of 480.
    eng::Image* plate = image(e, "CoinPlate", root, at({0.f, 1.f}, {40.f, -40.f}, {480.f, 140.f}, {0.f, 1.f}),
                              "ui_coin_plate");
    // The coin sits in the plate's socket, centred at (68, 67) of its 480×140 artwork.
    image(e, "Coin", &plate->object(), at({0.f, 0.f}, {68.f, 140.f - 67.f}, {100.f, 100.f}), "ui_icon_coin");
    select->ScoresText = coinsLabel(e, "ScoresText", &plate->object(), kLight);
    select->Back = iconButton(e, "Back", root, at({1.f, 1.f}, {-40.f, -40.f}, {170.f, 170.f}, {1.f, 1.f}), "ui_icon_back");

    text(e, "Title", root, at({0.5f, 1.f}, {0.f, -300.f}, {1000.f, 110.f}), Localization::inst->GetLabel("select_title"),
         76.f, eng::Color::white(), true);

    eng::UiRect* window = rect(e, "Frames", root, at({0.5f, 0.5f}, {0.f, kWindowY}, {kFrameW, kFrameH}));
    window->clipChildren = true;
    select->itemListFrame = buildFrame(e, "itemListFrame", &window->object(), 0.f, select->rList1);
    select->itemListFrame2 = buildFrame(e, "itemListFrame2", &window->object(), kFrameW, select->rList2);

    const float arrowX = kFrameW * 0.5f + 70.f;
    select->ButtonLeft = iconButton(e, "ButtonLeft", root, at({0.5f, 0.5f}, {-arrowX, kWindowY}, {126.f, 126.f}),
                                    "ui_icon_arrow_left");
    select->ButtonRight = iconButton(e, "ButtonRight", root, at({0.5f, 0.5f}, {arrowX, kWindowY}, {126.f, 126.f}),
                                     "ui_icon_arrow_right");
    select->ButtonLeft->object().setActive(false);
    easeIn({select->Back, select->ButtonLeft, select->ButtonRight});
    // The mouse wheel over the pages turns them with the arrows; an invisible face catches it
    // between the drink buttons too.
    auto* face = window->object().addComponent<eng::Image>();
    face->color = {1.f, 1.f, 1.f, 0.f};
    face->raycastTarget = true;
    auto* pager = window->object().addComponent<eng::WheelPager>();
    pager->next = select->ButtonRight;
    pager->previous = select->ButtonLeft;

    text(e, "Hint", root, at({0.5f, 0.f}, {0.f, 250.f}, {960.f, 120.f}),
         Localization::inst->GetLabel("select_hint"),
         ru ? 34.f : 38.f, {1.f, 1.f, 1.f, 0.85f});
}

}  // namespace scenes
