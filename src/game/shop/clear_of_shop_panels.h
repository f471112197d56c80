// Moves a HUD element into the room beside the shop panels while one of them is open.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

class checker_popup;

/// On the object of a UI rect. While `tabs` has a panel open the rect takes `openPosition` and
/// `openSize` (the room the panels leave free); when they close it goes back to where the scene put it.
class ClearOfShopPanels : public eng::Component {
public:
    eng::Ref<checker_popup> tabs;
    eng::Vec2 openPosition;
    eng::Vec2 openSize;

    /// Whether the rect stands beside an open panel now.
    bool besidePanel() const { return beside_; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    eng::Vec2 closedPosition_;
    eng::Vec2 closedSize_;
    bool beside_ = false;
};
