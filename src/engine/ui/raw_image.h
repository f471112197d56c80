// A UI element that draws a texture (a live camera image, a generated picture) with a
// texture-coordinate rectangle.
#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/graphic.h"

namespace eng {

/// Draws `texture` over the rect, multiplied by color. uvRect picks the part of the texture, in
/// 0..1 with the origin at the texture's lower-left corner; a negative width or height mirrors it
/// ((1, 0, -1, 1) shows the image flipped left to right). No texture draws nothing.
class RawImage : public Graphic {
public:
    std::shared_ptr<Texture> texture;
    RectF uvRect{0.f, 0.f, 1.f, 1.f};

    /// Shows a sprite's texture, with uvRect set to the sprite's part of it.
    void setSprite(const Sprite& sprite);

    void draw(UiPainter& painter, const UiDrawItem& item) override;
};

}  // namespace eng
