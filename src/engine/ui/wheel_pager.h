// A paged view that the mouse wheel turns: a notch towards the player presses its "next" button,
// one away presses "previous", each with a tap on the button's centre.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {

class Button;

/// Put it on the rect that shows the pages (for lists that page with arrow buttons rather than
/// scroll). The UI system finds it above whatever the mouse is over when the wheel turns, adds
/// the turn up, and for each whole notch taps `next` or `previous` when that button is reachable
/// (an inactive one, at the last page, is not).
class WheelPager : public Component {
public:
    Ref<Button> next;
    Ref<Button> previous;

    /// The UI system's side: adds a turn (notches, y > 0 away from the player); the whole notches
    /// it makes, signed (negative: towards the player, "next").
    int take(float notches);

protected:
    void onDisabled() override { turned_ = 0.f; }

private:
    float turned_ = 0.f;
};

}  // namespace eng
