// Plane geometry behind buoyancy: convex clipping (Sutherland–Hodgman), areas and centroids.
#pragma once

#include "engine/core/math.h"

namespace eng {

/// The area of a part of the plane and the point it balances on.
struct AreaCentroid {
    float area = 0.f;
    Vec2 centroid{};
};

/// Enough room for any clip this engine makes: a 16-sided circle clipped by a region of up to
/// nine edges gains at most one vertex per edge.
inline constexpr int kMaxClipVertices = 32;

/// Sides of the polygon that stands in for a circle when it is clipped.
inline constexpr int kCircleSides = 16;

/// Signed area of a polygon: positive when its vertices run counter-clockwise.
float signedArea(const Vec2* pts, int n);

/// Area (always positive) and centroid of a simple polygon of either winding; zero area for
/// fewer than three vertices or a degenerate polygon (the centroid is then the vertices' mean).
AreaCentroid polygonAreaCentroid(const Vec2* pts, int n);

/// True when a counter-clockwise polygon is convex (collinear vertices allowed).
bool isConvexCcw(const Vec2* pts, int n);

/// The part of `subject` inside the convex counter-clockwise polygon `clip`; writes at most
/// outCap vertices into out (which must not alias subject) and returns their count.
int clipPolygon(const Vec2* subject, int n, const Vec2* clip, int m, Vec2* out, int outCap);

/// The part of a polygon at or below the horizontal line y = surfaceY; returns the vertex count.
int clipBelow(const Vec2* pts, int n, float surfaceY, Vec2* out, int outCap);

/// Writes the kCircleSides vertices (counter-clockwise) of a regular polygon whose area equals
/// the circle's, so a fully submerged circle displaces exactly pi r^2.
void circlePolygon(Vec2 centre, float radius, Vec2* out);

}  // namespace eng
