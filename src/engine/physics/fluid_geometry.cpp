#include "engine/physics/fluid_geometry.h"

#include <array>
#include <cmath>

namespace eng {

namespace {

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// The unit circle's stand-in, scaled once so that its area is pi rather than the inscribed
// polygon's smaller (n/2) sin(2 pi / n): otherwise every floating circle would ride 2.5% deep.
const std::array<Vec2, kCircleSides>& unitCircle() {
    static const std::array<Vec2, kCircleSides> table = [] {
        std::array<Vec2, kCircleSides> t{};
        const double n = kCircleSides;
        const double pi = 3.14159265358979323846;
        const double k = std::sqrt(2.0 * pi / (n * std::sin(2.0 * pi / n)));
        for (int i = 0; i < kCircleSides; ++i) {
            const double a = 2.0 * pi * i / n;
            t[static_cast<size_t>(i)] = {static_cast<float>(k * std::cos(a)), static_cast<float>(k * std::sin(a))};
        }
        return t;
    }();
    return table;
}

// One Sutherland–Hodgman pass: keeps the part of `in` where side(p) >= 0. side must be affine in
// p (a signed distance to a line, up to a positive factor) so the crossing point is exact.
template <class Side>
int clipPass(const Vec2* in, int n, Vec2* out, int outCap, Side side) {
    if (n <= 0) return 0;
    int count = 0;
    Vec2 s = in[n - 1];
    float ds = side(s);
    for (int i = 0; i < n; ++i) {
        const Vec2 e = in[i];
        const float de = side(e);
        if (de >= 0.f) {
            if (ds < 0.f && count < outCap) out[count++] = s + (e - s) * (ds / (ds - de));
            if (count < outCap) out[count++] = e;
        } else if (ds >= 0.f && count < outCap) {
            out[count++] = s + (e - s) * (ds / (ds - de));
        }
        s = e;
        ds = de;
    }
    return count;
}

}  // namespace

float signedArea(const Vec2* pts, int n) {
    if (n < 3) return 0.f;
    // Relative to the first vertex, so that polygons far from the origin keep their precision.
    float twice = 0.f;
    for (int i = 1; i + 1 < n; ++i) twice += cross(pts[i] - pts[0], pts[i + 1] - pts[0]);
    return 0.5f * twice;
}

AreaCentroid polygonAreaCentroid(const Vec2* pts, int n) {
    AreaCentroid r;
    if (n <= 0) return r;
    Vec2 mean{};
    for (int i = 0; i < n; ++i) mean += pts[i];
    mean = mean / static_cast<float>(n);
    r.centroid = mean;
    if (n < 3) return r;
    const Vec2 o = pts[0];
    float area = 0.f;
    Vec2 moment{};
    for (int i = 1; i + 1 < n; ++i) {
        const Vec2 e1 = pts[i] - o, e2 = pts[i + 1] - o;
        const float a = 0.5f * cross(e1, e2);
        area += a;
        moment += (e1 + e2) * (a / 3.f);
    }
    if (std::fabs(area) <= 1e-12f) return r;
    r.area = std::fabs(area);
    r.centroid = o + moment / area;
    return r;
}

bool isConvexCcw(const Vec2* pts, int n) {
    if (n < 3) return false;
    for (int i = 0; i < n; ++i) {
        const Vec2 a = pts[i], b = pts[(i + 1) % n], c = pts[(i + 2) % n];
        const Vec2 e1 = b - a, e2 = c - b;
        // A tolerance relative to the edge lengths, so that a rectangle turned by float
        // arithmetic still counts as convex.
        if (cross(e1, e2) < -1e-5f * e1.length() * e2.length()) return false;
    }
    return true;
}

int clipPolygon(const Vec2* subject, int n, const Vec2* clip, int m, Vec2* out, int outCap) {
    if (n < 3 || m < 3 || outCap <= 0) return 0;
    Vec2 a[kMaxClipVertices], b[kMaxClipVertices];
    int count = n < kMaxClipVertices ? n : kMaxClipVertices;
    for (int i = 0; i < count; ++i) a[i] = subject[i];
    Vec2* cur = a;
    Vec2* next = b;
    for (int j = 0; j < m && count > 0; ++j) {
        const Vec2 p = clip[j], q = clip[(j + 1) % m];
        const Vec2 edge = q - p;
        count = clipPass(cur, count, next, kMaxClipVertices, [&](Vec2 v) { return cross(edge, v - p); });
        Vec2* t = cur;
        cur = next;
        next = t;
    }
    if (count > outCap) count = outCap;
    for (int i = 0; i < count; ++i) out[i] = cur[i];
    return count;
}

int clipBelow(const Vec2* pts, int n, float surfaceY, Vec2* out, int outCap) {
    return clipPass(pts, n, out, outCap, [surfaceY](Vec2 v) { return surfaceY - v.y; });
}

void circlePolygon(Vec2 centre, float radius, Vec2* out) {
    const auto& unit = unitCircle();
    for (int i = 0; i < kCircleSides; ++i) out[i] = centre + unit[static_cast<size_t>(i)] * radius;
}

}  // namespace eng
