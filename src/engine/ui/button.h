// A pressable UI control: press (click), pointer-down and pointer-up listeners and a tint that
// shows whether it is held or unavailable.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/ui_event.h"

namespace eng {

class Graphic;
class UiRect;

/// A button. It takes the pointers that land on its own graphic or on any graphic below it in the
/// hierarchy (its label, its icon). A click is a press and a release on the same button; the
/// click is called off when the pointer starts dragging a scroll view instead. While held, the
/// pressed colour is multiplied into the target graphic; a button that is not interactable still
/// takes pointers (so nothing under it gets them) but sends no events and shows the dimmed colour.
class Button : public Component {
public:
    /// A press: pointer down and up on this button.
    UiEvent onClick;
    /// A pointer went down on the button.
    UiEvent onPointerDown;
    /// The pointer that went down on the button went up again (wherever it is by then).
    UiEvent onPointerUp;

    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool interactable() const { return interactable_; }
    /// Making it non-interactable while held lets go of it without a click.
    void setInteractable(bool on);

    /// The graphic that shows the tint: the one set, else the graphic on the button's object.
    Graphic* targetGraphic() const;
    void setTargetGraphic(Graphic* g);

    /// A pointer holds it down.
    bool isHeld() const { return held_; }
    /// Active, enabled and interactable: a press would reach it.
    bool pressable() const { return interactable_ && isActiveAndEnabled(); }

    // --- the UI system's side
    /// A pointer went down on it: holds it and runs onPointerDown (nothing when not pressable).
    bool deliverPointerDown();
    /// The holding pointer went up: runs onPointerUp, then onClick when `click` (and still pressable).
    void deliverPointerUp(bool click);
    /// Shows or hides the pressed colour while held (the pointer left it, or a drag took over).
    void setPressedLook(bool on);

protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;

private:
    void applyTint();
    bool interactable_ = true;
    bool held_ = false;
    bool pressedLook_ = false;
    Ref<Graphic> target_;
    Ref<Graphic> tinted_;  // the graphic the tint was last put on
};

}  // namespace eng
