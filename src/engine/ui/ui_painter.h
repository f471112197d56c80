// Draws the UI's quads through the render system's screen-space calls, with nested clipping.
#pragma once

#include <array>

#include "engine/core/math.h"
#include "engine/ui/ui_geometry.h"

namespace eng {

class RenderSystem;
class Texture;

/// Border widths of a nine-sliced picture: left, bottom, right, top.
struct SliceBorder {
    float left = 0.f, bottom = 0.f, right = 0.f, top = 0.f;
    constexpr bool operator==(const SliceBorder&) const = default;
    constexpr bool any() const { return left > 0.f || bottom > 0.f || right > 0.f || top > 0.f; }
};

/// One canvas's drawing pass. Screen coordinates are pixels with the origin at the bottom-left, y up.
class UiPainter {
public:
    explicit UiPainter(RenderSystem& system) : system_(system) {}
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    /// Draws the rect `local` of a space that `toScreen` maps to the screen. (u0, v0) is the
    /// texture coordinate (0..1, origin at the image's top-left) at the rect's upper-left corner,
    /// (u1, v1) at its lower-right. tex nullptr: a solid colour.
    void drawQuad(const Affine2& toScreen, const RectF& local, const Texture* tex, float u0, float v0, float u1,
                  float v1, Color color);
    /// Nine-sliced: the corners keep their size, the edges stretch along, the middle both ways.
    /// `texBorder` is in texture pixels, `border` the drawn widths in local units; `texRect` is
    /// the picture's rectangle in the texture (pixels, y down).
    void drawSliced(const Affine2& toScreen, const RectF& local, const Texture& tex, const RectF& texRect,
                    const SliceBorder& texBorder, const SliceBorder& border, Color color);

    /// Restricts drawing to a screen rectangle; nested clips intersect. Ended with popClip.
    void pushClip(const RectF& screen);
    void popClip();
    /// Whether the current clip leaves nothing to draw.
    bool clippedAway() const;
    /// The current clip (the whole plane when there is none).
    bool hasClip() const { return depth_ > 0; }
    RectF clip() const { return depth_ > 0 ? clips_[static_cast<size_t>(top())] : RectF{}; }

    int quads() const { return quads_; }
    /// A factor on the alpha of everything drawn from now on (an easing subtree); 1 by default.
    void setAlpha(float a) { alpha_ = a; }
    float alpha() const { return alpha_; }

private:
    int top() const { return (depth_ < static_cast<int>(clips_.size()) ? depth_ : static_cast<int>(clips_.size())) - 1; }
    void applyClip();

    RenderSystem& system_;
    std::array<RectF, 16> clips_{};
    int depth_ = 0;
    int quads_ = 0;
    float alpha_ = 1.f;
};

}  // namespace eng
