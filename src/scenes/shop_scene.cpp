#include "scenes/shop_scene.h"

#include "game/ads/above_banner.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/sprite.h"
#include "engine/ui/screen_edges.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/focus_scope.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/ads/above_banner.h"
#include "game/shop/licence_panel.h"
#include "game/shop/checker_popup.h"
#include "game/drink/glass_choice.h"
#include "game/game/game.h"
#include "game/shop/fruits.h"
#include "game/shop/glass_button.h"
#include "game/shop/additive_panel.h"
#include "game/shop/pop_glass_handler.h"
#include "game/shop/offer_dialog.h"
#include "game/shop/popup_open_in_game.h"
#include "scenes/shop_catalogue.h"
#include "scenes/shop_templates.h"
#include "scenes/menu_motion.h"
#include "scenes/ui_build.h"

namespace scenes {
namespace {

using namespace ui;

// The lists' margins inside their panels; the panel sizing reads the top and bottom ones.
constexpr int kListPadding = 20;
constexpr float kListWidth = kShopButtonWidth + 2.f * kListPadding;

// How far the frame's rim reaches in, in UI units; less than the list's padding, so a list that
// does not scroll shows every row whole.
constexpr float kListRim = 14.f;

// The panel frame's corners, in sprite pixels, kept unstretched however tall the list is.
constexpr eng::SliceBorder kPanelBorder{48.f, 48.f, 48.f, 48.f};

void buildDialog(eng::Engine& e) {
    eng::Canvas* canvas = eng::Canvas::create(e, "PopupCanvas", eng::CanvasLayer::Modal);
    eng::SceneObject* root = &canvas->object();
    auto* dialog = root->addComponent<popupInitText>();

    // The dim veil takes every pointer, so nothing behind an open offer reacts.
    eng::UiRect* body = rect(e, "bodyObject", root, fill());
    auto* veil = body->object().addComponent<eng::Image>();
    veil->color = {0.04f, 0.01f, 0.1f, 0.62f};
    dialog->bodyObject = &body->object();

    eng::Image* panel = image(e, "Dialog", &body->object(), at({0.5f, 0.5f}, {0.f, 60.f}, {900.f, 600.f}), "ui_dialog");
    panel->raycastTarget = true;
    panel->border = {100.f, 100.f, 100.f, 100.f};  // it grows for an item's row, its frame does not
    easeIn(panel->object());
    dialog->panel = panel->rect();
    // What the offer is about, above its question: the item's picture and its name.
    dialog->itemRowHeight = 190.f;
    eng::UiRect* item = rect(e, "Item", &panel->object(), at({0.5f, 1.f}, {0.f, -60.f}, {780.f, 170.f}, {0.5f, 1.f}));
    dialog->itemRow = &item->object();
    dialog->itemPicture = image(e, "Picture", &item->object(), at({0.f, 0.5f}, {85.f, 0.f}, {170.f, 170.f}), "");
    dialog->itemPicture->preserveAspect = true;
    dialog->itemName = fittedText(e, "Name", &item->object(), at({0.f, 0.5f}, {200.f, 0.f}, {580.f, 160.f}, {0.f, 0.5f}),
                                  "", 60.f, hex("#FFD75E"), true, eng::HorizontalAlign::Left, true);
    item->object().setActive(false);
    dialog->description =
        text(e, "description", &panel->object(), at({0.5f, 1.f}, {0.f, -60.f}, {780.f, 300.f}, {0.5f, 1.f}), "", 54.f,
             hex("#FFF3D6"), true);
    dialog->do_ = button(e, "do_", &panel->object(), at({0.5f, 0.f}, {0.f, 60.f}, {420.f, 158.f}, {0.5f, 0.f}),
                         "ui_button_green");
    dialog->DoText = text(e, "DoText", &dialog->do_->object(), at({0.5f, 0.5f}, {0.f, 8.f}, {380.f, 120.f}), "Yes",
                          64.f, eng::Color::white(), true);
    dialog->close_ =
        iconButton(e, "close_", &panel->object(), at({1.f, 1.f}, {-18.f, -18.f}, {140.f, 140.f}), "ui_icon_close");
    // An open offer holds the keyboard focus on its confirm button, and gives it back on closing.
    body->object().addComponent<eng::FocusScope>()->defaultButton = dialog->do_;
    body->object().setActive(false);

    eng::UiRect* licence = rect(e, "popupLicensBody", root, fill());
    auto* licenceVeil = licence->object().addComponent<eng::Image>();
    licenceVeil->color = {0.04f, 0.01f, 0.1f, 0.7f};
    eng::Image* sheet =
        image(e, "Sheet", &licence->object(), at({0.5f, 0.5f}, {0.f, 0.f}, {960.f, 1500.f}), "ui_panel");
    sheet->border = kPanelBorder;
    sheet->raycastTarget = true;
    easeIn(sheet->object());
    auto* lp = licence->object().addComponent<LicencePanel>();
    lp->title = text(e, "title", &sheet->object(), at({0.5f, 1.f}, {0.f, -50.f}, {800.f, 110.f}, {0.5f, 1.f}), "", 64.f,
                     hex("#FFD75E"), true);
    lp->body = text(e, "body", &sheet->object(), at({0.5f, 1.f}, {0.f, -190.f}, {860.f, 1240.f}, {0.5f, 1.f}), "", 34.f,
                    hex("#F2E8FF"), false, eng::HorizontalAlign::Left);
    lp->body->verticalAlign = eng::VerticalAlign::Top;
    lp->closeButton =
        iconButton(e, "closeButton", &sheet->object(), at({1.f, 1.f}, {-20.f, -20.f}, {140.f, 140.f}), "ui_icon_close");
    dialog->popupLicensBody = &licence->object();
    licence->object().addComponent<eng::FocusScope>()->defaultButton = lp->closeButton;
    licence->object().setActive(false);
}

void buildCatalogue(eng::Engine& e) {
    const ShopCatalogue& cat = shopCatalogue();
    eng::SceneObject* obj = e.createObject("Fruits");
    auto* f = obj->addComponent<Fruits>();
    eng::SpriteLibrary& lib = e.sprites();

    int drinks = 0;
    for (const DrinkShop& s : cat.shops) drinks = std::max(drinks, s.drink + 1);
    f->This_List.resize(static_cast<size_t>(drinks));
    f->gl_numeric.resize(static_cast<size_t>(drinks));
    for (const DrinkShop& s : cat.shops) {
        for (const std::string& id : s.fruitButton)
            f->This_List[static_cast<size_t>(s.drink)].fruitButton.push_back(fruitButtonTemplatePath(id));
        f->gl_numeric[static_cast<size_t>(s.drink)].numeric_glass.assign(s.numeric_glass.begin(),
                                                                         s.numeric_glass.end());
    }
    const size_t glasses = cat.glasses.empty() ? 0 : static_cast<size_t>(cat.glasses.back().number) + 1;
    f->gl_ico.resize(glasses);
    f->gl_sp.resize(glasses);
    for (const GlassEntry& g : cat.glasses) {
        f->gl_ico[static_cast<size_t>(g.number)] = lib.get(g.icon);
        f->gl_sp[static_cast<size_t>(g.number)] = lib.get(g.picture);
    }
    f->PrefabGlasses = kGlassButtonTemplate;
}

// A scrolling list panel: a framed viewport whose content is a vertical stack of buttons.
struct ListPanel {
    eng::UiRect* panel;
    eng::UiRect* content;
};

ListPanel listPanel(eng::Engine& e, const std::string& name, eng::SceneObject* parent, eng::Vec2 topRight) {
    eng::Image* frame = image(e, name, parent, at({1.f, 1.f}, topRight, {kListWidth, 400.f}, {1.f, 1.f}), "ui_panel");
    frame->border = kPanelBorder;
    frame->pixelsPerUnitMultiplier = 1.6f;
    frame->raycastTarget = true;  // a touch on the panel never becomes a swipe
    eng::UiRect* panel = frame->rect();
    // The list scrolls inside the frame's rim, never over it: the viewport stops short of the top
    // and bottom borders (the buttons keep clear of the side ones).
    eng::UiRect* viewport = rect(e, "Viewport", &frame->object(), {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f},
                                                                    {0.f, -2.f * kListRim}});
    viewport->clipChildren = true;

    eng::UiRect* content = rect(e, "Content", &viewport->object(), at({0.f, 1.f}, {}, {kListWidth, 400.f}, {0.f, 1.f}));
    auto* group = content->object().addComponent<eng::VerticalLayoutGroup>();
    group->padding = {kListPadding, kListPadding, kListPadding, kListPadding};
    group->spacing = kShopRowStep - kShopButtonHeight;
    group->childAlignment = eng::ChildAlignment::UpperCenter;

    auto* scroll = frame->object().addComponent<eng::ScrollRect>();
    scroll->content = content;
    scroll->viewport = viewport;
    scroll->vertical = true;
    scroll->horizontal = false;
    return {panel, content};
}

// The glass picture goes first on the HUD canvas, so the HUD and the shop draw over it while it
// still draws over the drink's camera.
eng::Image* glassPicture(eng::Engine& e, eng::SceneObject* hudCanvas) {
    std::vector<eng::SceneObject*> before;
    for (size_t i = 0; i < hudCanvas->childCount(); ++i) before.push_back(hudCanvas->child(i));
    // Over the whole screen, also where the canvas keeps its buttons clear of a notch.
    eng::UiRect* screen = rect(e, "ScreenEdges", hudCanvas, fill());
    screen->object().addComponent<eng::ScreenEdges>();
    eng::UiRect* r = rect(e, PopGlassHandler::kPictureObject, &screen->object(), fill());
    auto* img = r->object().addComponent<eng::Image>();
    img->raycastTarget = false;         // swipes over the drink pass through the picture
    PopGlassHandler::showChoiceOn(*img);
    // The glass frames the vessel: the screen above the banner.
    auto* fit = r->object().addComponent<AboveBanner>();
    fit->stretch = true;
    fit->margin = 0.f;
    for (eng::SceneObject* o : before) o->setAsLastSibling();
    return img;
}

// A drink is seen again in the glass last chosen for it, while the drink still offers it unlocked
// (a cleared choice shows none); else in the first unlocked one among those the drink lists (as
// the glass panel offers them, so never glass 6). The clear button still takes it away.
void chooseGlassOnArrival(eng::Engine& e) {
    GlassChoice& choice = GlassChoice::of(e);
    choice.clear();
    // From the catalogue itself: the scene is built before its components' creation runs.
    const ShopCatalogue& cat = shopCatalogue();
    const int drink = Game::itemIndex(e);
    for (const DrinkShop& shop : cat.shops) {
        if (shop.drink != drink) continue;
        auto offered = [&](int k) {
            const GlassEntry* g = cat.glass(k);
            const bool listed = std::find(shop.numeric_glass.begin(), shop.numeric_glass.end(), k) != shop.numeric_glass.end();
            return listed && k != 6 && g && !glass_button::lockedNow(e, k) ? g : nullptr;
        };
        if (const std::optional<int> stored = PopGlassHandler::storedChoice(e, drink)) {
            if (*stored == GlassChoice::kNone) return;
            if (const GlassEntry* g = offered(*stored)) return choice.choose(*stored, e.sprites().get(g->picture));
        }
        for (int k : shop.numeric_glass)
            if (const GlassEntry* g = offered(k)) return choice.choose(k, e.sprites().get(g->picture));
    }
}

}  // namespace

void createShopPersistentObjects(eng::Engine& engine) {
    registerShopTemplates(engine);
    if (!popupInitText::Instance(engine)) buildDialog(engine);
    if (!Fruits::Instance(engine)) buildCatalogue(engine);
}

checker_popup* buildGameShop(eng::Engine& e, eng::SceneObject* hudCanvas) {
    if (!hudCanvas) return nullptr;
    chooseGlassOnArrival(e);
    eng::Image* glassImage = glassPicture(e, hudCanvas);
    PopGlassHandler::rememberChoices(e, glassImage->object());

    // The coins button sits beside the balance: it offers a video for coins.
    eng::Button* coins = iconButton(e, "CoinsButton", hudCanvas,
                                    at({0.f, 1.f}, {540.f, -50.f}, {120.f, 120.f}, {0.f, 1.f}), "ui_icon_video");
    coins->object().addComponent<popupOpenInGame>();

    eng::UiRect* shop = rect(e, "Shop", hudCanvas, fill());
    auto* tabs = shop->object().addComponent<checker_popup>();
    eng::SpriteLibrary& lib = e.sprites();
    tabs->f_idle = tabs->g_idle = lib.get("ui_button_round");
    tabs->f_open = tabs->g_open = lib.get("ui_tab_open");
    tabs->f_button = iconButton(e, "f_button", &shop->object(),
                                at({1.f, 1.f}, {-50.f, -250.f}, {150.f, 150.f}, {1.f, 1.f}), "ui_icon_fruit");
    tabs->g_butoon = iconButton(e, "g_butoon", &shop->object(),
                                at({1.f, 1.f}, {-50.f, -420.f}, {150.f, 150.f}, {1.f, 1.f}), "ui_icon_glass");

    const ListPanel fruit = listPanel(e, "FruitPanel", &shop->object(), {-220.f, -240.f});
    auto* fruits = fruit.panel->object().addComponent<popFruitHanddler>();
    fruits->rect = fruit.content;
    fruits->HightStep = kShopRowStep;
    tabs->fruit_noda = &fruit.panel->object();

    const ListPanel glass = listPanel(e, "GlassPanel", &shop->object(), {-220.f, -240.f});
    auto* glasses = glass.panel->object().addComponent<PopGlassHandler>();
    glasses->rect = glass.content;
    glasses->HightStep = kShopRowStep;
    glasses->glass_Image = glassImage;
    glasses->clearButton = kClearButtonTemplate;
    tabs->glass_noda = &glass.panel->object();

    fruit.panel->object().setActive(false);
    glass.panel->object().setActive(false);
    return tabs;
}

}  // namespace scenes
