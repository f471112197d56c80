#include "game/camera/camera_switch.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/camera/camera_background.h"

void camstat::onStart() {
    auto* button = object().getComponent<eng::Button>();
    if (!button) return;
    // The button may outlive the background; the Refs keep a late press harmless.
    button->onClick.addListener([self = eng::Ref<camstat>(this)] {
        camstat* s = self.get();
        rawBtn* b = s ? s->rb.get() : nullptr;
        if (b) b->object().setActive(!b->isEnable);
    });
}

void camstat::setDrinkPicture(eng::SpriteRenderer* picture) { drinkPicture = picture; }

void camstat::onFrame() {
    rawBtn* b = rb.get();
    const bool on = b && b->isEnable;
    if (eng::SpriteRenderer* renderer = drinkPicture.get()) {
        if (on && !(renderer->material == CamMat)) renderer->material = CamMat;
        if (!on && !(renderer->material == NotCamMat)) renderer->material = NotCamMat;
    }
    // Assigned only when it changes: copying a sprite copies its name.
    const eng::Sprite& shown = on ? Off : On;
    if (eng::Image* icon = img.get(); icon && !(icon->sprite == shown)) icon->sprite = shown;
}
