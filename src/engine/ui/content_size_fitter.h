// Sizes a rect to what it holds: its layout group's children or its text.
#pragma once

#include "engine/core/component.h"

namespace eng {

class UiRect;

enum class FitMode { Unconstrained, PreferredSize };

/// Each frame in late work (before the layout groups place anything) sets the rect's width and/or
/// height to the preferred size of the layout group or text on the same object (for a text: its
/// widest line unwrapped, and the height of its lines).
class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::PreferredSize;

    /// Resizes the rect now (the UI system calls this in late work).
    void fit();

protected:
    void onCreated() override;
};

}  // namespace eng
