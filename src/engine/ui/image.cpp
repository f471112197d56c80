/*
 * Draws a flat colour quad without a valid sprite, nine slices when a border is set, and otherwise
 * one textured quad fitted by drawnRect().
 */
#include "engine/ui/image.h"

#include "engine/ui/ui_rect.h"

namespace eng {

RectF Image::drawnRect(const RectF& r) const {
    if (!preserveAspect || !sprite.valid() || border.any()) return r;
    const Vec2 px = sprite.pixelSize();
    if (px.x <= 0.f || px.y <= 0.f || r.w == 0.f || r.h == 0.f) return r;
    const float spriteAspect = px.x / px.y;
    RectF out = r;
    // A 200×100 sprite in a 300×100 rect has aspect 2 against 3, so the width shrinks to 200. With
    // a centred pivot, the 100 spare units then move x by 50.
    if (r.w / r.h > spriteAspect) {
        out.w = r.h * spriteAspect;
    } else {
        out.h = r.w / spriteAspect;
    }
    // The spare room is shared out by the pivot, as the rect itself is placed.
    const UiRect* ur = rect();
    const Vec2 pivot = ur ? ur->pivot : Vec2{0.5f, 0.5f};
    out.x += (r.w - out.w) * pivot.x;
    out.y += (r.h - out.h) * pivot.y;
    return out;
}

void Image::draw(UiPainter& painter, const UiDrawItem& item) {
    const Color c = drawnColor();
    if (!sprite.valid()) {
        painter.drawQuad(item.toScreen, item.rect, nullptr, 0.f, 0.f, 1.f, 1.f, c);
        return;
    }
    const Texture& tex = *sprite.texture();
    const PixelRect pr = sprite.rect();
    const RectF texRect{static_cast<float>(pr.x), static_cast<float>(pr.y), static_cast<float>(pr.w),
                        static_cast<float>(pr.h)};
    if (border.any()) {
        // Only the drawn border is scaled; the border cut from the texture stays in sprite pixels.
        // A border of 20 with multiplier 2 is drawn 10 units wide.
        const float k = pixelsPerUnitMultiplier > 0.f ? 1.f / pixelsPerUnitMultiplier : 1.f;
        painter.drawSliced(item.toScreen, item.rect, tex, texRect, border,
                           {border.left * k, border.bottom * k, border.right * k, border.top * k}, c);
        return;
    }
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    // Sprite pixels become fractions of the whole texture: x 64 and width 64 in a 256-pixel
    // texture give u from 0.25 to 0.5.
    const float u0 = texRect.x / tw, u1 = texRect.xMax() / tw, v0 = texRect.y / th, v1 = texRect.yMax() / th;
    painter.drawQuad(item.toScreen, drawnRect(item.rect), &tex, u0, v0, u1, v1, c);
}

}  // namespace eng
