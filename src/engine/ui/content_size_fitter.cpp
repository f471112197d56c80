/*
 * Writes a preferred size into the rect, taken from an active layout group or, failing that, from
 * an active text; with neither, the rect keeps its size.
 */
#include "engine/ui/content_size_fitter.h"

#include "engine/core/scene_object.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace eng {

void ContentSizeFitter::onCreated() { ensureUiRect(object())->attachSizeFitter(this); }

void ContentSizeFitter::fit() {
    if (horizontalFit == FitMode::Unconstrained && verticalFit == FitMode::Unconstrained) return;
    UiRect* r = object().getComponent<UiRect>();
    if (!r) return;
    if (LayoutGroup* g = r->layoutGroup(); g && g->isActiveAndEnabled()) {
        // Measured once before either axis is written, so setting the width cannot change the
        // height used below. An unconstrained axis is left alone.
        const Vec2 preferred = g->preferredSize();
        if (horizontalFit == FitMode::PreferredSize) r->setWidth(preferred.x);
        if (verticalFit == FitMode::PreferredSize) r->setHeight(preferred.y);
    } else if (auto* t = dynamic_cast<Text*>(r->graphic()); t && t->isActiveAndEnabled()) {
        // The width first: the height is that of the lines as they wrap at the new width.
        if (horizontalFit == FitMode::PreferredSize) r->setWidth(t->naturalWidth());
        if (verticalFit == FitMode::PreferredSize) r->setHeight(t->preferredSize().y);
    }
}

}  // namespace eng
