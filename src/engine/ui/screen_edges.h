// A rect that reaches the screen's edges from inside a canvas that keeps to the safe area: art
// that must fill the whole screen (a frame around the view) beside buttons that keep clear of a notch.
#pragma once

#include "engine/core/component.h"

namespace eng {

/// On a rect whose parent is a canvas's root. Each frame it stretches the rect over the whole
/// screen: the canvas's root less nothing, plus the insets the canvas keeps clear of.
class ScreenEdges : public Component {
protected:
    void onFrame() override;
};

}  // namespace eng
