/*
 * Compares the tabs' status with beside_ each frame and writes the rect only when they differ.
 */
#include "game/shop/clear_of_shop_panels.h"

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "game/shop/checker_popup.h"

void ClearOfShopPanels::onStart() {
    if (const auto* r = object().getComponent<eng::UiRect>()) {
        closedPosition_ = r->anchoredPosition;
        closedSize_ = r->size();
    }
}

void ClearOfShopPanels::onFrame() {
    const checker_popup* t = tabs.get();
    const bool open = t && t->status != popup_stat::all_close;
    // Switching straight from one panel to the other keeps open true, so the rect stays put.
    if (open == beside_) return;
    auto* r = object().getComponent<eng::UiRect>();
    if (!r) return;
    beside_ = open;
    r->anchoredPosition = open ? openPosition : closedPosition_;
    r->setSize(open ? openSize : closedSize_);
}
