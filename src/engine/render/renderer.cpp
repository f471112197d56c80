/*
 * Gives renderers their creation numbers, lists each one in its engine's registry while it is
 * enabled, and computes boxes around points. Enabling stores the registry pointer, which disabling
 * and destruction then use to leave the same list.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/internal/render_registry.h"

namespace eng {
namespace render_detail {

// A creation number only (the tie-break of the drawing order), so one count serves every engine.
std::uint64_t nextSequence() {
    static std::uint64_t next = 0;
    return ++next;
}

}  // namespace render_detail

Bounds Bounds::around(const Vec2* points, int count, float z) {
    if (!points || count <= 0) return {{0.f, 0.f, z}, {}};
    Vec2 lo = points[0], hi = points[0];
    for (int i = 1; i < count; ++i) {
        lo = {std::min(lo.x, points[i].x), std::min(lo.y, points[i].y)};
        hi = {std::max(hi.x, points[i].x), std::max(hi.y, points[i].y)};
    }
    // Points (0,0) and (4,2) give centre (2,1) and half-sizes (2,1); a single point gives
    // half-sizes of zero.
    return {{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, z}, {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0.f}};
}

Renderer::Renderer() : sequence_(render_detail::nextSequence()) {}

Renderer::~Renderer() {
    // A renderer that was never enabled has no registry to leave.
    if (registry_) render_detail::unregisterFrom(registry_->renderers, this, registered_);
}

void Renderer::onEnabled() {
    registry_ = &engine().renderRegistry();
    render_detail::registerIn(registry_->renderers, this, registered_);
}

void Renderer::onDisabled() {
    if (registry_) render_detail::unregisterFrom(registry_->renderers, this, registered_);
}

}  // namespace eng
