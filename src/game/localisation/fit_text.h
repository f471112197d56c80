// Fits a label to its rect: a longer translation, a bigger number. Its glyphs shrink, but never
// below the UI's floor (UiSystem::minTextSize); what still does not fit there wraps to another
// line where the rect is tall enough, else shows a shorter label.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

/// On the object of a UI text. Whenever the text or the rect's size changes, the glyph size goes
/// back to `maxSize` and steps down until the run fits the rect both ways, or reaches `minSize`
/// (never below the floor). A one-line label that still does not fit may then wrap, when
/// `wrapWhenLong` is set and the lines fit the rect's height; failing that, it shows `shortText`
/// (when given), fitted the same way. A text that fits at `maxSize` is drawn exactly as set; a
/// steady label costs a comparison a frame.
class FitText : public eng::Component {
public:
    /// The size the text is meant to have; 0: its font size when this starts.
    float maxSize = 0.f;
    /// The smallest size it may shrink to; 0: half of maxSize. The UI's floor wins over a smaller one.
    float minSize = 0.f;
    /// A one-line label may take more lines when it does not fit on one.
    bool wrapWhenLong = true;
    /// What the label shows when its own text cannot fit at the floor ("" : none; it then overflows).
    std::string shortText;

    /// Fits the text now (also done on the frame after any change).
    void fit();
    /// Whether the last fit had to show the short text.
    bool shortened() const { return shortened_; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    // Steps the size down from maxSize; true when the run fits `room`.
    bool shrinkToFit(eng::Vec2 room);

    std::string full_;     // the text as its owner set it
    std::string fitted_;   // the text shown after the last fit
    eng::Vec2 fittedRect_{};
    bool singleLine_ = false;  // the text's own wrap setting, as it started
    bool shortened_ = false;
};
