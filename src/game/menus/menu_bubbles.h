// Bubbles that drift up a menu's backdrop, swaying a little, and come round again from below.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {
class UiRect;
}

/// Moves a few small pictures (its `bubbles`, rects anchored at the lower-left of the rect this
/// component is on) up the screen on the game clock. Each bubble's column, size, speed and sway
/// come from its index alone, so the drift is the same on every run and never draws on the
/// game's random generator.
class MenuBubbles : public eng::Component {
public:
    std::vector<eng::Ref<eng::UiRect>> bubbles;

    /// Where bubble i is at a time, in the field's units (its centre, from the lower-left), for
    /// a field of the given size.
    static eng::Vec2 placeAt(int i, double seconds, eng::Vec2 field);
    /// Bubble i's diameter in the field's units.
    static float diameter(int i);

protected:
    void onFrame() override;
};
