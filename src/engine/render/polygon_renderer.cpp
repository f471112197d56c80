/*
 * Turns a list of points into coloured triangles for the render system, and reports the box that
 * encloses them. Drawing and bounds both place points through the same helper, so the box matches
 * what is drawn whether the points are local or already in world space. Each draw rebuilds
 * vertices and indices in the system's scratch buffers, so edits to the public vectors show at the
 * next draw.
 */
#include "engine/render/polygon_renderer.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"

namespace eng {

// A negative count gives an empty shape. Old per-point colours must go, or they would tint the new
// polygon; localSpace and material stay as they were.
void PolygonRenderer::setPolygon(const Vec2* pts, int count, Color c) {
    points.assign(pts, pts + (count > 0 ? count : 0));
    colors.clear();
    indices.clear();
    topology = Topology::Fan;
    color = c;
}

// With origin (10, 5), ax (0, 2) and ay (-2, 0), local point (3, 1) lands at (8, 11).
Vec2 PolygonRenderer::worldPoint(Vec2 p, Vec2 origin, Vec2 ax, Vec2 ay) const {
    return localSpace ? origin + ax * p.x + ay * p.y : p;
}

Bounds PolygonRenderer::bounds() const {
    const SceneObject& obj = object();
    const float z = obj.position().z;
    if (points.empty()) return {obj.position(), {}};
    const Vec2 origin = obj.transformPoint({0.f, 0.f});
    // Subtracting the origin leaves only turn and scale, so two axes serve every point without a
    // full transform each.
    const Vec2 ax = obj.transformPoint({1.f, 0.f}) - origin, ay = obj.transformPoint({0.f, 1.f}) - origin;
    Vec2 lo = worldPoint(points[0], origin, ax, ay), hi = lo;
    for (Vec2 p : points) {
        const Vec2 w = worldPoint(p, origin, ax, ay);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    const Vec2 both[2] = {lo, hi};
    return Bounds::around(both, 2, z);
}

void PolygonRenderer::draw(RenderSystem& system, const ViewTransform& view) {
    const int n = static_cast<int>(points.size());
    if (n < 3) return;
    const SceneObject& obj = object();
    Vec2 origin, ax{1.f, 0.f}, ay{0.f, 1.f};
    if (localSpace) {
        origin = obj.transformPoint({0.f, 0.f});
        ax = obj.transformPoint({1.f, 0.f}) - origin;
        ay = obj.transformPoint({0.f, 1.f}) - origin;
    }
    // Surplus colours are ignored.
    const bool perPoint = colors.size() >= points.size();
    std::vector<Vertex>& verts = system.scratchVertices();
    verts.clear();
    for (int i = 0; i < n; ++i) {
        Color c = color;
        if (perPoint) {
            const Color& p = colors[static_cast<size_t>(i)];
            c = {c.r * p.r, c.g * p.g, c.b * p.b, c.a * p.a};
        }
        c.a *= material.alpha;
        verts.push_back({view.worldToScreen(worldPoint(points[static_cast<size_t>(i)], origin, ax, ay)), c, {}});
    }

    std::vector<int>& idx = system.scratchIndices();
    idx.clear();
    if (topology == Topology::Fan) {
        // Five points give (0,1,2), (0,2,3) and (0,3,4).
        for (int i = 1; i + 1 < n; ++i) {
            idx.push_back(0);
            idx.push_back(i);
            idx.push_back(i + 1);
        }
    } else if (!indices.empty()) {
        // A bad index drops its triangle rather than reading past the points.
        for (size_t t = 0; t + 2 < indices.size(); t += 3) {
            const int a = indices[t], b = indices[t + 1], c = indices[t + 2];
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            idx.push_back(a);
            idx.push_back(b);
            idx.push_back(c);
        }
    } else {
        // One or two leftover points draw nothing: seven points make two triangles.
        for (int i = 0; i + 2 < n; i += 3) {
            idx.push_back(i);
            idx.push_back(i + 1);
            idx.push_back(i + 2);
        }
    }
    // A null texture selects the system's white one, leaving the vertex colours unchanged.
    system.drawTriangles(verts.data(), n, idx.data(), static_cast<int>(idx.size()), nullptr, material.blend);
}

}  // namespace eng
