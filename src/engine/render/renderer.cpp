#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/render/render_registry.h"

namespace eng {
namespace render_detail {

std::vector<Renderer*>& liveRenderers() {
    static std::vector<Renderer*> list;
    return list;
}

std::vector<Camera*>& liveCameras() {
    static std::vector<Camera*> list;
    return list;
}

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
    return {{(lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f, z}, {(hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f, 0.f}};
}

Renderer::Renderer() : sequence_(render_detail::nextSequence()) {}

Renderer::~Renderer() { render_detail::unregisterFrom(render_detail::liveRenderers(), this, registered_); }

void Renderer::onEnabled() { render_detail::registerIn(render_detail::liveRenderers(), this, registered_); }

void Renderer::onDisabled() { render_detail::unregisterFrom(render_detail::liveRenderers(), this, registered_); }

}  // namespace eng
