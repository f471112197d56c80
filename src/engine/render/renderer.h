// The base of every component a camera draws (sprites, polygons): sorting order and world bounds.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
namespace render_detail {
struct Registry;
}

class RenderSystem;
struct ViewTransform;

/// A world-space axis-aligned box: centre and half-sizes (z extent is always 0).
struct Bounds {
    Vec3 center{};
    Vec3 extents{};
    Vec3 size() const { return extents * 2.f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    bool contains(Vec2 p) const {
        return p.x >= center.x - extents.x && p.x <= center.x + extents.x && p.y >= center.y - extents.y &&
               p.y <= center.y + extents.y;
    }
    /// The box around a set of world points (empty box at the origin for none).
    static Bounds around(const Vec2* points, int count, float z);
};

/// Something drawn through cameras. Drawn only while active and enabled, and only by cameras whose
/// culling mask holds its object's layer. Order within a camera: lower sortingOrder first, then
/// larger world z first (further from a camera looking towards +z), then older renderers first.
class Renderer : public Component {
public:
    Renderer();
    ~Renderer() override;

    /// Draw order among renderers seen by the same camera; higher is drawn later (on top).
    int sortingOrder = 0;

    /// The world-space box around what it draws.
    virtual Bounds bounds() const = 0;
    /// When it hides everything under it below a line across the whole view (an opaque layer),
    /// sets that line's height in screen pixels (origin bottom-left, y up) and returns true: what
    /// is drawn before it through the same camera is then cut off above the line.
    virtual bool hidesBelow(const ViewTransform& /*view*/, float& /*screenY*/) const { return false; }
    /// Increases with every renderer made: the tie-break that keeps the order stable.
    std::uint64_t creationSequence() const { return sequence_; }

protected:
    void onEnabled() final;
    void onDisabled() final;

private:
    friend class RenderSystem;
    /// Emits this renderer's triangles through the system, projected by view.
    virtual void draw(RenderSystem& system, const ViewTransform& view) = 0;

    std::uint64_t sequence_;
    render_detail::Registry* registry_ = nullptr;  // the engine's, once enabled
    bool registered_ = false;
};

}  // namespace eng
