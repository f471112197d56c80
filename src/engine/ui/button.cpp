/*
 * Turns pointer deliveries into events and a tint on a target graphic. A press sets held_, which
 * the release needs to have any effect. State changes go through applyTint(), which resolves the
 * target afresh and remembers it in tinted_.
 */
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_rect.h"

namespace eng {

void Button::onCreated() { ensureUiRect(object()); }

void Button::onEnabled() { applyTint(); }

void Button::onDisabled() {
    held_ = false;
    pressedLook_ = false;
    applyTint();
}

Graphic* Button::targetGraphic() const {
    if (Graphic* g = target_.get()) return g;
    if (UiRect* r = object().getComponent<UiRect>()) return r->graphic();
    return nullptr;
}

void Button::setTargetGraphic(Graphic* g) {
    if (Graphic* old = tinted_.get(); old && old != g) old->setTint(Color::white());
    target_ = g;
    applyTint();
}

void Button::setInteractable(bool on) {
    if (interactable_ == on) return;
    interactable_ = on;
    // Dropping the hold makes a later deliverPointerUp() return early, with no pointer up or
    // click.
    if (!on) {
        held_ = false;
        pressedLook_ = false;
    }
    applyTint();
}

void Button::applyTint() {
    Graphic* g = targetGraphic();
    // The resolved graphic can differ from the one last tinted, so the old one goes back to white.
    if (Graphic* old = tinted_.get(); old && old != g) old->setTint(Color::white());
    tinted_ = g;
    if (!g) return;
    if (!interactable_)
        g->setTint(disabledColor);
    else if (held_ && pressedLook_)
        g->setTint(pressedColor);
    else
        g->setTint(normalColor);
}

bool Button::deliverPointerDown() {
    if (!pressable()) return false;
    held_ = true;
    pressedLook_ = true;
    applyTint();
    onPointerDown.invoke("pointer down", &object());
    return true;
}

void Button::deliverPointerUp(bool click) {
    if (!held_) return;
    held_ = false;
    pressedLook_ = false;
    applyTint();
    // Pointer-up handlers may destroy or disable this button, so both are checked before the
    // click.
    Ref<Button> self(this);
    onPointerUp.invoke("pointer up", &object());
    if (click && self && pressable()) onClick.invoke("click", &object());
}

// Leaves held_ alone, so the press can regain its look and still end normally.
void Button::setPressedLook(bool on) {
    if (pressedLook_ == on) return;
    pressedLook_ = on;
    applyTint();
}

}  // namespace eng
