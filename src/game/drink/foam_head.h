// The head on a beer: while the drink pours (the first pour, a refill, a shake's fill) a head of
// foam builds over the surface, and once the pour ends it settles back to the drink's own foam
// band. Drawn over the (waving) surface as a strip with a soft top; the liquid's area, the level
// and the pour are the drink's, untouched. Lives on the drink's `waterline`; only a fizzy drink
// with a thick foam band (a beer, a kvass) has a head.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/render/render_system.h"

class Drink;
class LiquidView;
class FoamStrip;

class FoamHead : public eng::Component {
public:
    /// The foam band from which a drink counts as having a head, world units.
    static constexpr float kHeadBand = 0.3f;
    /// The head a pour builds, as a share of the drink's foam band.
    static constexpr float kBuilt = 0.8f;
    /// Seconds (e-folding) to build while pouring, and to settle after.
    static constexpr float kBuildTime = 0.7f;
    static constexpr float kSettleTime = 1.3f;

    /// The head's height over the surface now, world units (0 when settled, or for no beer).
    float head() const { return head_; }
    /// Whether this drink has a head at all.
    bool hasHead() const { return on_; }

    /// One frame's work over `dt` seconds (the frame step runs it with the frame time).
    void advance(float dt);

protected:
    void onStart() override;
    void onFrame() override { advance(engine().time().deltaTime); }

private:
    friend class FoamStrip;
    Drink* drink_ = nullptr;
    LiquidView* view_ = nullptr;
    FoamStrip* strip_ = nullptr;
    float head_ = 0.f;
    bool on_ = false;
};
