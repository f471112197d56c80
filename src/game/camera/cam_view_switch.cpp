/*
 * Connects two buttons to one camera view: this object's button toggles it, and the background's
 * switch only ever hides it. The view's own active flag is the sole state, so nothing here can
 * disagree with it.
 */
#include "game/camera/cam_view_switch.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/camera/camera_background.h"

namespace {

constexpr eng::Color kLit{1.f, 0.84f, 0.37f, 1.f};

}  // namespace

void CamViewSwitch::onStart() {
    const eng::Ref<CamViewSwitch> self(this);
    if (auto* button = object().getComponent<eng::Button>())
        button->onClick.addListener([self] {
            if (CamViewSwitch* s = self.get()) s->press();
        });
    if (eng::Button* other = camSwitch.get())
        other->onClick.addListener([self] {
            CamViewSwitch* s = self.get();
            if (eng::SceneObject* v = s ? s->view.get() : nullptr) v->setActive(false);
        });
}

void CamViewSwitch::press() {
    eng::SceneObject* v = view.get();
    if (!v) return;
    // Read before anything changes, since it decides both whether the background goes off and the
    // view's new state.
    const bool show = !v->activeSelf();
    // The background lets go of the camera before the view takes it.
    if (rawBtn* b = rb.get(); show && b) b->object().setActive(false);
    v->setActive(show);
}

void CamViewSwitch::onFrame() {
    eng::SceneObject* v = view.get();
    // Set every frame, so the icon also follows a view that was hidden elsewhere, for example
    // after a refused permission.
    if (eng::Image* icon = img.get()) icon->color = (v && v->activeSelf()) ? kLit : eng::Color::white();
}
