// Shrinks a label's glyphs until its text fits its rect: a longer translation, a bigger number.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

/// On the object of a UI text. Whenever the text or the rect's size changes, the glyph size goes
/// back to `maxSize` and steps down until the run fits the rect both ways, or reaches `minSize`.
/// A text that fits at `maxSize` is drawn exactly as set; a steady label costs a comparison a frame.
class FitText : public eng::Component {
public:
    /// The size the text is meant to have; 0: its font size when this starts.
    float maxSize = 0.f;
    /// The smallest size it may shrink to; 0: half of maxSize.
    float minSize = 0.f;

    /// Fits the text now (also done on the frame after any change).
    void fit();

protected:
    void onStart() override;
    void onFrame() override;

private:
    std::string fitted_;
    eng::Vec2 fittedRect_{};
};
