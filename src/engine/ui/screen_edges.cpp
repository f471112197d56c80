/*
 * Each frame, measures how far the safe area pushes the canvas's root in from the screen's edges
 * and undoes it on this rect.
 */
#include "engine/ui/screen_edges.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"

namespace eng {

void ScreenEdges::onFrame() {
    auto* r = object().getComponent<UiRect>();
    const Canvas* canvas = r ? r->canvas() : nullptr;
    if (!canvas) return;
    const float s = canvas->scaleFactor();
    const ScreenInsets in = canvas->keepToSafeArea && s > 0.f ? Canvas::safeInsets(engine()) : ScreenInsets{};
    const Vec2 grow{(in.left + in.right) / s, (in.top + in.bottom) / s};
    // Growth is split evenly about the centred pivot, so uneven insets need a shift: left 100,
    // right 0, scale 2 gives grow 50, shift -25.
    const Vec2 shift{(in.right - in.left) * 0.5f / s, (in.top - in.bottom) * 0.5f / s};
    if (r->anchorMin != Vec2{0.f, 0.f} || r->anchorMax != Vec2{1.f, 1.f} || r->sizeDelta != grow ||
        r->anchoredPosition != shift || r->pivot != Vec2{0.5f, 0.5f}) {
        r->anchorMin = {0.f, 0.f};
        r->anchorMax = {1.f, 1.f};
        r->pivot = {0.5f, 0.5f};
        r->sizeDelta = grow;
        r->anchoredPosition = shift;
    }
}

}  // namespace eng
