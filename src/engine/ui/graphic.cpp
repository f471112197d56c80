/*
 * Ties a graphic to its object's UiRect on creation and looks the rect up again whenever the
 * cached reference is empty.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace eng {

UiRect* Graphic::rect() const {
    if (!rect_) rect_ = object().getComponent<UiRect>();
    return rect_.get();
}

void Graphic::onCreated() {
    UiRect* r = ensureUiRect(object());
    r->attachGraphic(this);
    rect_ = r;
}

}  // namespace eng
