/*
 * Keeps two panels mutually exclusive. A tab press asks next() for the target state, has apply()
 * set the panels and tab pictures, then records it in status; closeAll does the same with a fixed
 * target. onStart only binds the tabs and applies nothing, so the scene's starting visibility has
 * to agree with the starting status.
 */
#include "game/shop/checker_popup.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/audio/sound_controller.h"

std::string_view popupStatName(popup_stat s) {
    switch (s) {
        case popup_stat::fruit_openned: return "fruit_openned";
        case popup_stat::glass_openned: return "glass_openned";
        case popup_stat::all_close: return "all_close";
    }
    // Reached only by a value outside the enum, which is named as closed.
    return "all_close";
}

// The open panel's own tab closes it and the other tab switches: from fruit_openned, fruit gives
// all_close and glass gives glass_openned. An element that is neither gives all_close.
popup_stat checker_popup::next(popup_stat current, open_elemet element) {
    if (element == open_elemet::fruit)
        return current == popup_stat::fruit_openned ? popup_stat::all_close : popup_stat::fruit_openned;
    if (element == open_elemet::glass)
        return current == popup_stat::glass_openned ? popup_stat::all_close : popup_stat::glass_openned;
    return popup_stat::all_close;
}

void checker_popup::onStart() {
    if (f_button) f_button->onClick.addListener([this] { Openner(open_elemet::fruit); });
    if (g_butoon) g_butoon->onClick.addListener([this] { Openner(open_elemet::glass); });
}

void checker_popup::Openner(open_elemet element) {
    playClick(engine());
    const popup_stat s = next(status, element);
    // The panels change before status does, so anything that runs during apply still reads the
    // previous state.
    apply(s);
    status = s;
}

void checker_popup::closeAll() {
    playClick(engine());
    apply(popup_stat::all_close);
    status = popup_stat::all_close;
}

void checker_popup::apply(popup_stat s) {
    auto show = [](eng::Button* b, const eng::Sprite& sp) {
        if (!b) return;
        if (auto* img = b->object().getComponent<eng::Image>()) img->sprite = sp;
    };
    const bool fruit = s == popup_stat::fruit_openned;
    const bool glass = s == popup_stat::glass_openned;
    // The closing panel goes first, as a switch in one press shows only the new one.
    if (fruit) {
        if (glass_noda) glass_noda->setActive(false);
        if (fruit_noda) fruit_noda->setActive(true);
    } else if (glass) {
        if (fruit_noda) fruit_noda->setActive(false);
        if (glass_noda) glass_noda->setActive(true);
    } else {
        if (fruit_noda) fruit_noda->setActive(false);
        if (glass_noda) glass_noda->setActive(false);
    }
    // Both tabs are redrawn on every change, so a switch also returns the tab that lost its panel
    // to idle.
    show(f_button, fruit ? f_open : f_idle);
    show(g_butoon, glass ? g_open : g_idle);
}
