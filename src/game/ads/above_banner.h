// Keeps a bottom-anchored HUD element just above the banner, and at the bottom when none shows.
#pragma once

#include "engine/core/component.h"

/// On the object of a UI rect anchored to the bottom of its canvas. Each frame its distance from
/// the bottom becomes the banner's height (in the canvas's units) plus `margin`.
class AboveBanner : public eng::Component {
public:
    /// Room between the banner's top (or the screen's bottom) and the rect, in UI units.
    float margin = 16.f;
    /// A rect stretched over its whole parent keeps its top and only gives up the bottom: it
    /// reaches down to `margin` above the banner's top.
    bool stretch = false;

protected:
    void onFrame() override;
};
