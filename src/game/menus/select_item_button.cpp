#include "game/menus/select_item_button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"

namespace {

const eng::Color kGrey{0.5f, 0.5f, 0.5f, 1.f};

eng::Color lerp(eng::Color a, eng::Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

eng::Color SelectItemButton::PressTint() { return lerp(kGrey, eng::Color::white(), 0.2f); }

eng::Color SelectItemButton::ReleaseTint() { return lerp(eng::Color::white(), kGrey, 0.2f); }

void SelectItemButton::onStart() {
    if (!button) return;
    // Pointer listeners, not the press: SelectUI replaces the press action when a drink unlocks,
    // and the tint must survive that.
    button->onPointerDown.addListener([this] { tint(PressTint()); });
    button->onPointerUp.addListener([this] { tint(ReleaseTint()); });
}

void SelectItemButton::tint(eng::Color c) {
    if (lockedImage)
        if (auto* overlay = lockedImage->getComponent<eng::Image>()) overlay->color = c;
    if (image) image->color = c;
}
