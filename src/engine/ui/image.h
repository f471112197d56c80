// A UI picture: a sprite (or a plain colour) stretched, aspect-kept or nine-sliced over its rect.
#pragma once

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_painter.h"

namespace eng {

/// Draws `sprite` over the rect, multiplied by color (no sprite: the rect filled with color).
class Image : public Graphic {
public:
    Sprite sprite;
    /// Keeps the sprite's proportions inside the rect, placed by the rect's pivot.
    bool preserveAspect = false;
    /// Nine-slice borders in sprite pixels (left, bottom, right, top); all zero draws it whole.
    SliceBorder border;
    /// Sprite pixels per UI unit for the drawn border width (2 draws the borders half as wide).
    float pixelsPerUnitMultiplier = 1.f;

    Image() = default;
    explicit Image(Sprite s) : sprite(std::move(s)) {}

    /// The part of the rect (own space) the sprite covers, after preserveAspect.
    RectF drawnRect(const RectF& rect) const;

    void draw(UiPainter& painter, const UiDrawItem& item) override;
};

}  // namespace eng
