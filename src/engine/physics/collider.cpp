/*
 * Turns the settings of circle, box, polygon and chain colliders into Box2D fixtures. Enabling or
 * rebuilding a collider goes through attach(), which has the subclass's buildShape() fill a
 * ShapeDef, then puts the fixture on the object's rigid body, or on a static body of the
 * collider's own when there is none. detach() undoes either case and must run before the next
 * attach(), which overwrites the pointers without releasing what they held. Shapes that fail the
 * checks here are logged and refused, which leaves the collider enabled but without a fixture.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/internal/box2d_glue.h"
#include "engine/physics/fluid_geometry.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace eng {

using physics_detail::finite;
using physics_detail::fromB2;
using physics_detail::ShapeDef;
using physics_detail::toB2;

namespace {

void complain(const Collider2D& c, const char* kind, const std::string& what) {
    logLine(std::string(kind) + " on '" + c.object().path() + "': " + what);
}

// Positive when o, a, b turn left, zero when they lie on one line: (0,0), (1,0), (1,1) gives 1.
float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// The convex hull (counter-clockwise, collinear points dropped) of at most 8 points, after
// welding points closer than Box2D itself would keep apart. Returns the hull's vertex count.
int convexHull(const Vec2* in, int n, Vec2* hull) {
    constexpr float kWeld = 0.5f * b2_linearSlop;
    std::array<Vec2, b2_maxPolygonVertices> pts{};
    size_t m = 0;
    for (int i = 0; i < n && m < pts.size(); ++i) {
        bool close = false;
        // Held against every point kept so far, not just the last, so the first of a cluster
        // survives.
        for (size_t j = 0; j < m && !close; ++j) close = (in[i] - pts[j]).sqrMagnitude() < kWeld * kWeld;
        if (!close) pts[m++] = in[i];
    }
    // Too few points for a polygon: hull stays unwritten and the caller must go by the count.
    if (m < 3) return static_cast<int>(m);
    // Insertion sort by x, then y: eight points at most (std::sort trips GCC 12's bounds warning).
    auto before = [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    for (size_t i = 1; i < m; ++i)
        for (size_t j = i; j > 0 && before(pts[j], pts[j - 1]); --j) std::swap(pts[j], pts[j - 1]);
    // Andrew's monotone chain: lower hull, then upper hull.
    std::array<Vec2, 2 * b2_maxPolygonVertices> h{};
    size_t k = 0;
    for (size_t i = 0; i < m; ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], pts[i]) <= 0.f) --k;
        h[k++] = pts[i];
    }
    // The bound `lower` keeps this pass from popping the finished lower hull. For the corners
    // (0,0), (1,0), (1,1), (0,1), k is 3 after the lower pass and 5 after this one, which leaves 4
    // vertices.
    for (size_t i = m - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(h[k - 2], h[k - 1], pts[i]) <= 0.f) --k;
        h[k++] = pts[i];
    }
    const size_t count = k - 1;  // the last point repeats the first
    for (size_t i = 0; i < count; ++i) hull[i] = h[i];
    return static_cast<int>(count);
}

// Box2D asserts on polygons it cannot use, so every polygon is checked here first.
bool setPolygon(ShapeDef& def, const Vec2* pts, int n, const Collider2D& who, const char* kind, bool reportHull) {
    // Comparisons with NaN are false, so bad values have to be caught before the hull welds and
    // sorts.
    for (int i = 0; i < n; ++i)
        if (!finite(pts[i])) {
            complain(who, kind, "a vertex is not finite; no shape");
            return false;
        }
    std::array<Vec2, b2_maxPolygonVertices> hull{};
    const int h = convexHull(pts, n, hull.data());
    // Points on one line come back as a hull of 2; the area limit refuses slivers that still have
    // three corners.
    if (h < 3 || polygonAreaCentroid(hull.data(), h).area <= 1e-5f) {
        complain(who, kind, "the points enclose no area; no shape");
        return false;
    }
    if (h < n && reportHull) complain(who, kind, "the points are not convex; using their convex hull");
    std::array<b2Vec2, b2_maxPolygonVertices> v{};
    for (int i = 0; i < h; ++i) v[static_cast<size_t>(i)] = toB2(hull[static_cast<size_t>(i)]);
    def.polygon.Set(v.data(), h);
    def.shape = &def.polygon;
    return true;
}

Vec2 scaled(Vec2 v, Vec2 s) { return {v.x * s.x, v.y * s.y}; }

}  // namespace

Collider2D::~Collider2D() {
    // onDisabled has normally removed the shape already; this only guards a teardown out of order.
    if (ownBody_ && world_) {
        world_->removeStaticCollider(this);
        world_->b2().DestroyBody(ownBody_);
    } else if (fixture_ && body_ && body_->body_) {
        body_->body_->DestroyFixture(fixture_);
    }
}

// A rigid body whose Box2D body does not exist yet counts as none, so the collider then gets a
// static body. Fixtures carry no density, hence applyMass() after joining a body.
void Collider2D::onEnabled() {
    RigidBody2D* rb = object().getComponent<RigidBody2D>();
    attach(rb && rb->body_ ? rb : nullptr);
    if (body_) body_->applyMass();
}

void Collider2D::onDisabled() {
    // Kept because detach() clears body_, and the mass must be spread again over the shapes that
    // remain.
    RigidBody2D* owner = body_;
    detach(false);
    if (owner) owner->applyMass();
}

void Collider2D::rebuild() {
    if (!isActiveAndEnabled()) return;
    RigidBody2D* owner = body_;
    detach(false);
    RigidBody2D* rb = object().getComponent<RigidBody2D>();
    attach(rb && rb->body_ ? rb : nullptr);
    // The old owner is updated even when attach() made no shape, since it has lost one; a new
    // owner is updated only if it is a different body.
    if (owner) owner->applyMass();
    if (body_ && body_ != owner) body_->applyMass();
}

void Collider2D::attach(RigidBody2D* owner) {
    world_ = owner ? owner->world_ : PhysicsWorld::of(engine());
    if (!world_) {
        if (!warnedNoWorld_) engine().recorder().log("collider on '" + object().path() + "': the engine runs no PhysicsWorld");
        warnedNoWorld_ = true;
        return;
    }
    // def.shape points into def itself, so def has to live until CreateFixture has cloned the
    // shape.
    ShapeDef def;
    if (!buildShape(def, object().lossyScale())) return;

    b2FixtureDef fd;
    fd.shape = def.shape;
    // Negative, NaN and infinite values all become 0; restitution below is treated alike.
    fd.friction = finite(friction) && friction > 0.f ? friction : 0.f;
    fd.restitution = finite(restitution) && restitution > 0.f ? restitution : 0.f;
    fd.isSensor = isTrigger;
    fd.density = 0.f;  // the rigid body spreads its mass over its shapes
    // Stored as a Collider2D pointer, so it must be cast back to that type and not to a subclass.
    fd.userData.pointer = reinterpret_cast<uintptr_t>(this);

    if (owner) {
        fixture_ = owner->body_->CreateFixture(&fd);
        body_ = owner;
        return;
    }
    const SceneObject& o = object();
    const Vec2 p = o.position().xy();
    const float r = o.rotation();
    b2BodyDef bd;
    bd.type = b2_staticBody;
    // Box2D asserts on a position or angle that is not finite, so zero stands in for one.
    bd.position = finite(p) ? toB2(p) : b2Vec2(0.f, 0.f);
    bd.angle = finite(r) ? r * kDegToRad : 0.f;
    ownBody_ = world_->b2().CreateBody(&bd);
    fixture_ = ownBody_->CreateFixture(&fd);
    syncedPosition_ = p;
    syncedRotation_ = r;
    world_->addStaticCollider(this);
}

// With bodyGone the rigid body's Box2D body has already taken its fixtures with it, so the
// pointers are only cleared.
void Collider2D::detach(bool bodyGone) {
    if (ownBody_) {
        world_->removeStaticCollider(this);
        // Destroying the body frees its fixture too.
        world_->b2().DestroyBody(ownBody_);
        ownBody_ = nullptr;
    } else if (fixture_ && body_ && body_->body_ && !bodyGone) {
        body_->body_->DestroyFixture(fixture_);
    }
    fixture_ = nullptr;
    body_ = nullptr;
}

bool CircleCollider2D::buildShape(ShapeDef& def, Vec2 scale) const {
    // A circle cannot become an ellipse, so the larger stretch wins: radius 0.5 at scale (2, -3)
    // gives 1.5. The offset keeps the sign and is mirrored.
    const float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
    const Vec2 c = scaled(offset, scale);
    // Written as !(r > 0) so that NaN fails as well.
    if (!(r > 0.f) || !finite(r) || !finite(c)) {
        complain(*this, "CircleCollider2D", "radius " + std::to_string(r) + " makes no circle; no shape");
        return false;
    }
    def.circle.m_radius = r;
    def.circle.m_p = toB2(c);
    def.shape = &def.circle;
    return true;
}

bool BoxCollider2D::buildShape(ShapeDef& def, Vec2 scale) const {
    if (!(size.x > 0.f && size.y > 0.f) || !finite(size)) {
        complain(*this, "BoxCollider2D", "size must be positive; no shape");
        return false;
    }
    // Half extents: a 2 by 2 box turned 45 degrees at scale (2, 1) becomes a rhombus reaching
    // about 2.83 sideways and 1.41 up. A scale of zero on an axis flattens it, and setPolygon()
    // refuses it.
    const Vec2 h = size * 0.5f;
    const Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    Vec2 pts[4];
    // Turned and placed in the object's frame, then scaled: a turned box on a stretched object is
    // the parallelogram it looks like.
    for (int i = 0; i < 4; ++i) pts[i] = scaled(offset + rotateDeg(local[i], angle), scale);
    return setPolygon(def, pts, 4, *this, "BoxCollider2D", false);
}

bool PolygonCollider2D::buildShape(ShapeDef& def, Vec2 scale) const {
    const int n = static_cast<int>(points.size());
    // Must come before the copy below, which fills an array of fixed size.
    if (n < 3 || n > b2_maxPolygonVertices) {
        complain(*this, "PolygonCollider2D",
                 std::to_string(n) + " points; a polygon takes 3 to " + std::to_string(b2_maxPolygonVertices) +
                     "; no shape");
        return false;
    }
    std::array<Vec2, b2_maxPolygonVertices> pts{};
    for (int i = 0; i < n; ++i) pts[static_cast<size_t>(i)] = scaled(points[static_cast<size_t>(i)], scale);
    return setPolygon(def, pts.data(), n, *this, "PolygonCollider2D", true);
}

bool ChainCollider2D::buildShape(ShapeDef& def, Vec2 scale) const {
    // Box2D asserts on segments shorter than its linear slop, so such points are merged first.
    constexpr float kWeld = 2.f * b2_linearSlop;
    std::vector<b2Vec2> v;
    v.reserve(points.size());
    for (Vec2 p : points) {
        const Vec2 q = scaled(p, scale);
        if (!finite(q)) {
            complain(*this, "ChainCollider2D", "a point is not finite; no shape");
            return false;
        }
        // Measured from the last point kept: with a slop of 0.005, x = 0, 0.006, 0.012 keeps 0 and
        // 0.012.
        if (!v.empty() && (q - fromB2(v.back())).sqrMagnitude() < kWeld * kWeld) continue;
        v.push_back(toB2(q));
    }
    if (v.size() < 2) {
        complain(*this, "ChainCollider2D", std::to_string(v.size()) + " distinct points make no chain; no shape");
        return false;
    }
    // The ends continue straight on, so a thing sliding off an end meets no phantom corner.
    const b2Vec2 prev = v[0] + (v[0] - v[1]);
    // For (0,0), (1,0), (3,0) the ghost points are (-1,0) and (5,0). The size check above makes
    // both neighbours exist.
    const b2Vec2 next = v.back() + (v.back() - v[v.size() - 2]);
    // CreateChain copies the vertices, so v may go. The chain stays open and collides on one side
    // only, to the right of its direction, so the order of the points matters and a mirroring
    // scale swaps the side.
    def.chain.CreateChain(v.data(), static_cast<int32>(v.size()), prev, next);
    def.shape = &def.chain;
    return true;
}

}  // namespace eng
