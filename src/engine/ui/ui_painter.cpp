/*
 * Turns local rectangles into screen-space draw calls, dropping those that are transparent, empty
 * or outside the clip. Both draw methods scale the colour's alpha first, then test the clip, and
 * only then map geometry for the render system. Clips form a stack in which each entry is already
 * intersected with the one below, so testing the top entry is enough. Each push or pop passes the
 * new top on to the render system.
 */
#include "engine/ui/ui_painter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/render_system.h"
#include "engine/render/sprite.h"

namespace eng {
namespace {
// Whether a quad's screen box meets the clip by more than a sliver (touching edges do not count).
bool meets(const RectF& clip, const Vec2* p, int n) {
    // The box is built from the minima and maxima of the points, so mirrored and turned quads work
    // as well. For a turned quad it is larger than the shape, so some quads that miss the clip are
    // still drawn.
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, p[i].x);
        x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y);
        y1 = std::max(y1, p[i].y);
    }
    const RectF o = RectF::intersect(clip, {x0, y0, x1 - x0, y1 - y0});
    return o.w > 0.25f && o.h > 0.25f;
}
}  // namespace

UiPainter::~UiPainter() {
    // A clip left pushed would otherwise stay set in the render system after this pass.
    if (depth_ > 0) system_.clearClip();
}

void UiPainter::drawQuad(const Affine2& m, const RectF& r, const Texture* tex, float u0, float v0, float u1, float v1,
                         Color color) {
    color.a *= alpha_;
    // Only a size of exactly zero is skipped; a negative width or height goes on as a mirrored
    // rect.
    if (clippedAway() || color.a <= 0.f || r.w == 0.f || r.h == 0.f) return;
    const Vec2 corners[4] = {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
                             m.apply({r.x, r.yMax()})};
    if (depth_ > 0 && !meets(clips_[static_cast<size_t>(top())], corners, 4)) return;
    if (tex) {
        system_.drawTexture(corners, *tex, u0, v0, u1, v1, color, BlendMode::Normal);
    } else {
        // Upright (no turn in m): one filled rectangle. Turned: two triangles.
        if (m.b == 0.f && m.c == 0.f) {
            // Corners 0 and 2 are opposite, but a negative scale can swap them, so the minimum and
            // the absolute difference restore a proper rectangle.
            const float x0 = std::min(corners[0].x, corners[2].x), y0 = std::min(corners[0].y, corners[2].y);
            system_.fillRect({x0, y0, std::fabs(corners[2].x - corners[0].x), std::fabs(corners[2].y - corners[0].y)},
                             color, BlendMode::Normal);
        } else {
            const Vertex v[4] = {{corners[0], color, {}}, {corners[1], color, {}}, {corners[2], color, {}},
                                 {corners[3], color, {}}};
            static const int kIdx[6] = {0, 1, 2, 0, 2, 3};
            system_.drawTriangles(v, 4, kIdx, 6, nullptr, BlendMode::Normal);
        }
    }
    ++quads_;
}

void UiPainter::drawSliced(const Affine2& m, const RectF& r, const Texture& tex, const RectF& texRect,
                           const SliceBorder& tb, const SliceBorder& b, Color color) {
    color.a *= alpha_;
    // The texture size is checked because the coordinates below divide by it.
    if (clippedAway() || color.a <= 0.f || r.w == 0.f || r.h == 0.f || tex.width() <= 0 || tex.height() <= 0) return;
    // Borders wider than the rect shrink in proportion so the corners never overlap.
    SliceBorder d = b;
    const float bw = d.left + d.right, bh = d.bottom + d.top;
    // With left 30, right 20 and a width of 25, k is 0.5 and the borders become 15 and 10, which
    // fill the width exactly.
    if (bw > std::fabs(r.w) && bw > 0.f) {
        const float k = std::fabs(r.w) / bw;
        d.left *= k;
        d.right *= k;
    }
    if (bh > std::fabs(r.h) && bh > 0.f) {
        const float k = std::fabs(r.h) / bh;
        d.bottom *= k;
        d.top *= k;
    }
    const float xs[4] = {r.x, r.x + d.left, r.xMax() - d.right, r.xMax()};
    const float ys[4] = {r.y, r.y + d.bottom, r.yMax() - d.top, r.yMax()};
    if (depth_ > 0) {
        const Vec2 corners[4] = {m.apply({r.x, r.y}), m.apply({r.xMax(), r.y}), m.apply({r.xMax(), r.yMax()}),
                                 m.apply({r.x, r.yMax()})};
        if (!meets(clips_[static_cast<size_t>(top())], corners, 4)) return;
    }
    const float tw = static_cast<float>(tex.width()), th = static_cast<float>(tex.height());
    // These use the unshrunk texture borders, so a squeezed corner still shows its whole part of
    // the picture.
    const float us[4] = {texRect.x / tw, (texRect.x + tb.left) / tw, (texRect.xMax() - tb.right) / tw, texRect.xMax() / tw};
    // Texture rows run downwards: the rect's bottom edge is the picture's last row.
    const float vs[4] = {texRect.yMax() / th, (texRect.yMax() - tb.bottom) / th, (texRect.y + tb.top) / th, texRect.y / th};
    Vertex verts[16];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) verts[j * 4 + i] = {m.apply({xs[i], ys[j]}), color, {us[i], vs[j]}};
    // Room for nine cells of two triangles, six indices each.
    int idx[54];
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // A border of zero width makes two grid lines coincide; that cell has no area and is
            // left out.
            if (xs[i + 1] == xs[i] || ys[j + 1] == ys[j]) continue;
            const int a = j * 4 + i;
            // Vertices lie four to a row, so a + 4 is the one directly above a and a + 5 the one
            // diagonally across.
            const int quad[6] = {a, a + 1, a + 5, a, a + 5, a + 4};
            for (int k : quad) idx[n++] = k;
        }
    if (n == 0) return;
    system_.drawTriangles(verts, 16, idx, n, &tex, BlendMode::Normal);
    ++quads_;
}

void UiPainter::pushClip(const RectF& screen) {
    // Intersecting with the current top means an inner clip can never reach beyond an outer one.
    const RectF next = depth_ > 0 ? RectF::intersect(clips_[static_cast<size_t>(top())], screen) : screen;
    ++depth_;
    clips_[static_cast<size_t>(top())] = next;
    applyClip();
}

void UiPainter::popClip() {
    // A pop without a matching push leaves the depth at 0 and just clears the clip again.
    if (depth_ > 0) --depth_;
    applyClip();
}

bool UiPainter::clippedAway() const {
    if (depth_ == 0) return false;
    const RectF& c = clips_[static_cast<size_t>(top())];
    // Must use the same half-pixel limit as applyClip(): below it the render system keeps its
    // earlier clip, so the draw methods have to stop here themselves.
    return c.w < 0.5f || c.h < 0.5f;
}

void UiPainter::applyClip() {
    if (depth_ == 0) {
        system_.clearClip();
        return;
    }
    const RectF& c = clips_[static_cast<size_t>(top())];
    // An empty rect would switch clipping off altogether; nothing is drawn then anyway.
    if (c.w >= 0.5f && c.h >= 0.5f) system_.setClip({c.x, c.y, c.w, c.h});
}

}  // namespace eng
