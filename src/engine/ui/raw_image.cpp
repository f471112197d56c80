/*
 * Turns a sprite's pixel rectangle into texture coordinates, and draws the chosen part of the
 * texture as one tinted quad over the element's rect.
 */
#include "engine/ui/raw_image.h"

#include "engine/ui/ui_painter.h"

namespace eng {

void RawImage::setSprite(const Sprite& sprite) {
    texture = sprite.texture();
    if (!texture || texture->width() <= 0 || texture->height() <= 0) {
        uvRect = {0.f, 0.f, 1.f, 1.f};
        return;
    }
    const PixelRect r = sprite.rect();
    const float tw = static_cast<float>(texture->width()), th = static_cast<float>(texture->height());
    // Sprite rows count down from the top, so v is flipped: y 0, height 64 in a 256-high texture
    // gives v 0.75.
    uvRect = {static_cast<float>(r.x) / tw, 1.f - static_cast<float>(r.y + r.h) / th, static_cast<float>(r.w) / tw,
              static_cast<float>(r.h) / th};
}

void RawImage::draw(UiPainter& painter, const UiDrawItem& item) {
    if (!texture) return;
    // uvRect counts v upwards from the bottom; the renderer counts rows down from the top.
    painter.drawQuad(item.toScreen, item.rect, texture.get(), uvRect.x, 1.f - (uvRect.y + uvRect.h), uvRect.x + uvRect.w,
                     1.f - uvRect.y, drawnColor());
}

}  // namespace eng
