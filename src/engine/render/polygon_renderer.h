// Draws filled polygons or triangle lists with per-vertex colours (liquid bodies, debug shapes).
#pragma once

#include <vector>

#include "engine/render/material.h"
#include "engine/render/renderer.h"

namespace eng {

/// A filled shape through the cameras, sorted like sprites. The points are in world space, or in
/// the object's local space when localSpace is set (then they move and turn with it). Edit the
/// vectors in place: their storage is reused from frame to frame.
class PolygonRenderer : public Renderer {
public:
    enum class Topology {
        Fan,        // a polygon: triangles (0, i, i+1); convex, or concave but seen whole from point 0
        Triangles,  // every three points (or three indices) one triangle
    };

    std::vector<Vec2> points;
    /// One colour a point, multiplied by `color`; fewer than the points: `color` alone.
    std::vector<Color> colors;
    /// For Triangles: indices into points (empty: the points taken three by three).
    std::vector<int> indices;
    Topology topology = Topology::Fan;
    bool localSpace = false;
    Color color = Color::white();
    Material material;

    /// Replaces the shape with a polygon of one colour.
    void setPolygon(const Vec2* pts, int count, Color c = Color::white());

    Bounds bounds() const override;

protected:
    void draw(RenderSystem& system, const ViewTransform& view) override;

private:
    Vec2 worldPoint(Vec2 p, Vec2 origin, Vec2 ax, Vec2 ay) const;
};

}  // namespace eng
