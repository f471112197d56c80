/*
 * Polls the banner's height each frame rather than waiting for an event, so the rect follows a
 * banner that appears, hides or changes height.
 */
#include "game/ads/above_banner.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "game/ads/ad_controller.h"

void AboveBanner::onFrame() {
    auto* r = object().getComponent<eng::UiRect>();
    const eng::Canvas* canvas = r ? r->canvas() : nullptr;
    if (!canvas) return;
    const AdController* ads = AdController::Instance(engine()).get();
    const float scale = canvas->scaleFactor();
    // Dividing pixels by the canvas scale gives UI units: 150 px at scale 3 is 50, so y is 66 with
    // the default margin.
    const float banner = ads && scale > 0.f ? static_cast<float>(ads->bannerHeightPx()) / scale : 0.f;
    const float y = banner + margin;
    if (stretch) {
        // Anchors 0..1 and a centred pivot: the bottom edge rises by y, the top one stays.
        if (r->sizeDelta.y != -y) r->sizeDelta.y = -y;
        if (r->anchoredPosition.y != y * 0.5f) r->anchoredPosition.y = y * 0.5f;
        return;
    }
    if (r->anchoredPosition.y != y) r->anchoredPosition.y = y;
}
