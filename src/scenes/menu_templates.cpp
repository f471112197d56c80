#include "scenes/menu_templates.h"

#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/localisation/localization.h"
#include "game/menus/select_item_button.h"
#include "game/menus/select_ui.h"
#include "game/wallet/wallet.h"
#include "platform/os/os.h"
#include "scenes/catalogue.h"
#include "scenes/menu_motion.h"
#include "scenes/ui_build.h"

namespace scenes {
namespace {

// The drink button in UI units: ui_item_frame's 300×360 at five sixths, so three fit a frame 800 wide.
constexpr float kItemScale = 250.f / 300.f;
constexpr eng::Vec2 kItemSize{300.f * kItemScale, 360.f * kItemScale};

// A point of the 300×360 artwork (origin top-left, y down) in the item's own rect (pivot centre, y up).
eng::Vec2 artPoint(float x, float y) { return {(x - 150.f) * kItemScale, (180.f - y) * kItemScale}; }

const eng::Color kStripText = ui::hex("#4A2A00");
const eng::Color kLight = ui::hex("#FFF3D6");

// The badge on a lock overlay: what opens this drink, under the lock in the picture's window
// (the overlay veils only the window, so the drink's name stays readable on the strip).
void lockBadge(eng::Engine& e, eng::SceneObject* overlay, const SelectUI::Slot& slot) {
    using namespace ui;
    if (!slot.lockable) return;
    const eng::Vec2 mid = artPoint(150.f, 190.f);
    image(e, "BadgePlate", overlay, at({0.5f, 0.5f}, mid, eng::Vec2{236.f, 56.f} * kItemScale), "ui_toast");
    if (slot.frame == 2) {
        image(e, "PriceCoin", overlay, at({0.5f, 0.5f}, mid + eng::Vec2{-34.f, 0.f}, {40.f, 40.f}), "ui_icon_coin");
        text(e, "Price", overlay, at({0.5f, 0.5f}, mid + eng::Vec2{24.f, 0.f}, {76.f, 44.f}),
             GlobalStatsLib::formatCoins(Wallet::of(e).prices().drink), 34.f, kLight, true,
             eng::HorizontalAlign::Left);
    } else {
        image(e, "VideoIcon", overlay, at({0.5f, 0.5f}, mid + eng::Vec2{-72.f, 0.f}, {40.f, 40.f}), "ui_icon_video");
        text(e, "Video", overlay, at({0.5f, 0.5f}, mid + eng::Vec2{20.f, 0.f}, {136.f, 44.f}), Localization::inst->GetLabel("select_video"),
             33.f, kLight, true, eng::HorizontalAlign::Center);
    }
}

// The drink's name in the device language, from the string table ("drink_NN"), and its shorter
// form ("drink_NN_short", "" without one); a drink the table does not name keeps the
// catalogue's (English) name in every language.
std::string drinkLabel(int itemIndex, const std::string& englishName, bool russian, bool shortForm = false) {
    char key[24];
    std::snprintf(key, sizeof key, shortForm ? "drink_%02d_short" : "drink_%02d", itemIndex);
    const auto& dict = Localization::inst->LocalizationDict;
    const auto it = itemIndex >= 0 ? dict.find(key) : dict.end();
    if (it == dict.end()) return shortForm ? std::string() : englishName;
    return russian ? it->second.RuBody : it->second.EngBody;
}

eng::SceneObject* buildDrinkButton(eng::Engine& e, const DrinkEntry& d, const SelectUI::Slot& slot) {
    using namespace ui;
    const bool ru = plat::systemLanguage() == "Russian";
    char name[16];
    std::snprintf(name, sizeof name, "Drink_%02d", d.index);

    eng::Button* button = ui::button(e, name, nullptr, at({0.5f, 0.5f}, {0.f, 0.f}, kItemSize), "ui_item_frame");
    eng::SceneObject* root = &button->object();
    auto* item = root->addComponent<SelectItemButton>();
    item->button = button;

    char icon[24];
    std::snprintf(icon, sizeof icon, "drinkicon_%02d", d.index);
    // The icon fills the picture's window (x 20–280, y 20–226 of the frame's artwork).
    item->image = image(e, "Picture", root, at({0.5f, 0.5f}, artPoint(150.f, 123.f), eng::Vec2{204.f, 204.f} * kItemScale),
                        icon);
    // The name strip (x 20–280, y 236–332) holds two lines of the smallest text size; a name that
    // needs more shows its shorter form.
    item->label = drinkLabel(d.index, d.name, ru);
    fittedText(e, "Name", root, at({0.5f, 0.5f}, artPoint(150.f, 284.f), eng::Vec2{240.f, 96.f} * kItemScale),
               item->label, 36.f, kStripText, true, eng::HorizontalAlign::Center, true,
               drinkLabel(d.index, d.name, ru, true));

    eng::Image* overlay = image(e, "lockedImage", root, at({0.5f, 0.5f}, {0.f, 0.f}, kItemSize), "ui_item_locked_overlay");
    lockBadge(e, &overlay->object(), slot);
    overlay->object().setActive(false);
    item->lockedImage = &overlay->object();
    // A page's buttons come in one after another, in reading order.
    easeIn(*root, 0.08f + 0.03f * static_cast<float>(d.index % 9));
    return root;
}

}  // namespace

std::string drinkButtonPath(int itemIndex) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s/Drink_%02d", SelectUI::kItemFolder, itemIndex);
    return buf;
}

void registerMenuTemplates(eng::Engine& engine) {
    // The folder lists templates in registration order, which makes a drink's place in it its
    // item index; the catalogue leaves out broken entries, so the buttons follow its order.
    const std::vector<DrinkEntry>& drinks = catalogue().drinks;
    const std::vector<SelectUI::Slot> slots = SelectUI::Layout(static_cast<int>(drinks.size()));
    for (size_t i = 0; i < drinks.size(); ++i) {
        const DrinkEntry entry = drinks[i];
        const SelectUI::Slot slot = slots[i];
        engine.registerTemplate(drinkButtonPath(static_cast<int>(i)),
                                [entry, slot](eng::Engine& e) { return buildDrinkButton(e, entry, slot); });
    }
}

}  // namespace scenes
