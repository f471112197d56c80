// Keeps a rect at a width-to-height ratio, alone or against its parent (fit inside, cover).
#pragma once

#include "engine/core/component.h"

namespace eng {

enum class AspectMode {
    None,
    /// The width stays; the height becomes width / aspectRatio.
    WidthControlsHeight,
    /// The height stays; the width becomes height × aspectRatio.
    HeightControlsWidth,
    /// As large as fits inside the parent, centred on it.
    FitInParent,
    /// As small as covers the parent, centred on it (the rest spills over its edges).
    EnvelopeParent,
};

/// Each frame in late work sizes its rect to aspectRatio (width / height) by aspectMode. The
/// parent modes also anchor the rect to the whole parent with no offset.
class AspectRatioFitter : public Component {
public:
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1.f;

    /// Resizes the rect now (the UI system calls this in late work).
    void fit();

protected:
    void onCreated() override;
};

}  // namespace eng
