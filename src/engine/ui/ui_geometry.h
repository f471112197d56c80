// Plane geometry of the UI: 2D affine maps (rect to canvas, canvas to screen) and axis-aligned rects.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/core/math.h"

namespace eng {

/// An axis-aligned rectangle: its lower-left corner and its size.
struct RectF {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;
    constexpr bool operator==(const RectF&) const = default;
    constexpr float xMax() const { return x + w; }
    constexpr float yMax() const { return y + h; }
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    /// The overlap of two rects (empty, w or h 0, when they do not meet).
    static RectF intersect(const RectF& a, const RectF& b) {
        const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
        return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
    }
};

/// p' = (a·x + c·y + tx, b·x + d·y + ty): translation, rotation, scale and flips of the plane.
struct Affine2 {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// Maps a direction (no translation).
    constexpr Vec2 applyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// This map after `o`: (this * o)(p) = this(o(p)).
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr float determinant() const { return a * d - b * c; }
    /// The inverse map; false (and identity) when the map flattens the plane (a zero scale).
    bool inverse(Affine2& out) const {
        const float det = determinant();
        if (!(std::fabs(det) > 1e-12f)) {
            out = {};
            return false;
        }
        const float id = 1.f / det;
        out = {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
        return true;
    }
    static constexpr Affine2 translation(Vec2 t) { return {1.f, 0.f, 0.f, 1.f, t.x, t.y}; }
    static constexpr Affine2 scaling(Vec2 s) { return {s.x, 0.f, 0.f, s.y, 0.f, 0.f}; }
    /// Translate · rotate (degrees, counter-clockwise) · scale.
    static Affine2 trs(Vec2 t, float deg, Vec2 s) {
        const float cs = std::cos(deg * kDegToRad), sn = std::sin(deg * kDegToRad);
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
};

}  // namespace eng
