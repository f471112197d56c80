/*
 * Scales the inset by the item's rect and draws the whole texture there as one quad.
 */
#include "engine/ui/screen_texture.h"

#include "engine/ui/ui_painter.h"

namespace eng {

void ScreenTexture::draw(UiPainter& painter, const UiDrawItem& item) {
    if (!texture) return;
    const RectF& r = item.rect;
    float x = r.x + pixelInset.x * r.w, w = pixelInset.w * r.w;
    float y = r.y + pixelInset.y * r.h, h = pixelInset.h * r.h;
    // A side that runs backwards shows the texture's far edge first.
    float u0 = 0.f, u1 = 1.f, v0 = 0.f, v1 = 1.f;
    if (w < 0.f) {
        // On a rect 200 wide at 0, inset (1, 0, -1, 1) gives x 200, w -200; this makes it x 0, w
        // 200.
        x += w;
        w = -w;
        u0 = 1.f;
        u1 = 0.f;
    }
    if (h < 0.f) {
        y += h;
        h = -h;
        v0 = 1.f;
        v1 = 0.f;
    }
    if (w <= 0.f || h <= 0.f) return;
    painter.drawQuad(item.toScreen, {x, y, w, h}, texture.get(), u0, v0, u1, v1, drawnColor());
}

}  // namespace eng
