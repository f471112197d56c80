/*
 * Sizes a rect from one of its own sides or from its parent's frame, writing the result straight
 * into the UiRect on the same object. Creation registers the fitter with that rect; fit()
 * recomputes from current sizes on each call.
 */
#include "engine/ui/aspect_ratio_fitter.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace eng {

void AspectRatioFitter::onCreated() { ensureUiRect(object())->attachAspectFitter(this); }

void AspectRatioFitter::fit() {
    UiRect* r = object().getComponent<UiRect>();
    // A ratio that is zero, negative or not a number has no shape to keep.
    if (!r || aspectMode == AspectMode::None || !(aspectRatio > 0.f) || !std::isfinite(aspectRatio)) return;
    switch (aspectMode) {
        case AspectMode::None: return;
        case AspectMode::WidthControlsHeight: r->setHeight(r->width() / aspectRatio); return;
        case AspectMode::HeightControlsWidth: r->setWidth(r->height() * aspectRatio); return;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const Vec2 p = r->parentFrame().size;
            if (p.x <= 0.f || p.y <= 0.f) return;
            const bool parentWider = p.x / p.y > aspectRatio;
            // Picks which parent side to match. With a 200x100 parent and ratio 1, fitting matches
            // the height (100x100, sizeDelta -100,0) and enveloping the width (200x200, sizeDelta
            // 0,100).
            const bool byHeight = aspectMode == AspectMode::FitInParent ? parentWider : !parentWider;
            const Vec2 s = byHeight ? Vec2{p.y * aspectRatio, p.y} : Vec2{p.x, p.x / aspectRatio};
            r->anchorMin = {0.f, 0.f};
            r->anchorMax = {1.f, 1.f};
            r->anchoredPosition = {0.f, 0.f};
            r->sizeDelta = {s.x - p.x, s.y - p.y};
            return;
        }
    }
}

}  // namespace eng
