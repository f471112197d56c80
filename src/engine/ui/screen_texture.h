// A screen-overlay texture element: draws a whole texture (a live camera image) over its rect,
// placed by an inset rectangle.
#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace eng {

/// Draws `texture` whole into part of its rect. `pixelInset` (x, y, width, height) places the
/// picture in fractions of the rect from its lower-left corner: (0, 0, 1, 1) fills the rect, and
/// a negative width or height runs that side backwards, so (1, 0, -1, 1) fills it mirrored left
/// to right. No texture draws nothing.
class ScreenTexture : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    RectF pixelInset{0.f, 0.f, 1.f, 1.f};

    void draw(UiPainter& painter, const UiDrawItem& item) override;
};

}  // namespace eng
