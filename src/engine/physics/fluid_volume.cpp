/*
 * Cuts a convex vessel at the surface height and turns the overlap between that wet region and a
 * body into buoyancy and drag forces. The setters only record where the corners and the surface
 * come from; positions are read when the region is placed, so moving objects are followed. Each
 * step the physics world calls updateRegion() on every fluid first, then measure() for a body,
 * then push() with the measured part. Measuring and pushing change nothing in the fluid, so one
 * placed region serves all bodies of that step.
 */
#include "engine/physics/fluid_volume.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/internal/box2d_glue.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace eng {

using physics_detail::finite;
using physics_detail::fromB2;
using physics_detail::toB2;

namespace {

// Vessels thinner than this hold nothing (corner marks not yet laid out all sit on one point).
constexpr float kMinVesselArea = 1e-6f;

}  // namespace

FluidVolume::~FluidVolume() {
    // onDisabled has normally unregistered it already; this only guards a teardown out of order.
    if (world_) world_->removeFluid(this);
}

// The count is checked before anything is stored, since cornerObjects_ has room for kMaxCorners
// only. A rejected call also drops the earlier vessel, so the region is empty from the next
// placement on.
void FluidVolume::setVesselCorners(std::initializer_list<SceneObject*> corners) {
    const int n = static_cast<int>(corners.size());
    if (n < 3 || n > kMaxCorners) {
        engine().recorder().log("FluidVolume on '" + object().path() + "': a vessel takes 3 to 8 corners, not " + std::to_string(n));
        vesselSource_ = Source::None;
        cornerCount_ = 0;
        return;
    }
    int i = 0;
    for (SceneObject* o : corners) cornerObjects_[static_cast<size_t>(i++)] = o;
    cornerCount_ = n;
    vesselSource_ = Source::Objects;
}

void FluidVolume::setVesselPolygon(std::initializer_list<Vec2> corners) {
    const int n = static_cast<int>(corners.size());
    if (n < 3 || n > kMaxCorners) {
        engine().recorder().log("FluidVolume on '" + object().path() + "': a vessel takes 3 to 8 corners, not " + std::to_string(n));
        vesselSource_ = Source::None;
        cornerCount_ = 0;
        return;
    }
    int i = 0;
    for (Vec2 p : corners) fixedCorners_[static_cast<size_t>(i++)] = p;
    // Lets go of corner objects from an earlier setVesselCorners(), which a fixed vessel no longer
    // reads.
    for (auto& r : cornerObjects_) r.reset();
    cornerCount_ = n;
    vesselSource_ = Source::Fixed;
}

void FluidVolume::setSurfaceObject(SceneObject* surface) {
    surfaceObject_ = surface;
    surfaceSource_ = Source::Objects;
}

void FluidVolume::setSurfaceHeight(float y) {
    surfaceObject_.reset();
    fixedSurfaceY_ = y;
    surfaceSource_ = Source::Fixed;
}

void FluidVolume::onEnabled() {
    world_ = PhysicsWorld::of(engine());
    if (!world_) {
        engine().recorder().log("FluidVolume on '" + object().path() + "': the engine runs no PhysicsWorld");
        return;
    }
    world_->addFluid(this);
}

void FluidVolume::onDisabled() {
    if (world_) world_->removeFluid(this);
    world_ = nullptr;
    // Emptying the region makes submergedPart() report zero area while the fluid is disabled,
    // instead of measuring against the last placement.
    regionCount_ = 0;
    regionArea_ = 0.f;
}

bool FluidVolume::updateRegion() {
    // placeRegion() overwrites region_ in place, so the old vertices are copied first for the
    // comparison below.
    const std::array<Vec2, kMaxCorners + 1> before = region_;
    const int countBefore = regionCount_;
    const float densityBefore = placedDensity_;
    placeRegion();
    placedDensity_ = density;
    if (regionCount_ != countBefore || density != densityBefore) return true;
    // Waves can change the height over a body while the level region stays identical, so a relief
    // that is not level counts as a change every step. That makes the physics world measure
    // sleeping bodies again too.
    if (const SurfaceRelief* relief = relief_.get(); relief && !relief->level()) return true;
    for (int i = 0; i < regionCount_; ++i)
        if (!(region_[static_cast<size_t>(i)] == before[static_cast<size_t>(i)])) return true;
    return false;
}

void FluidVolume::placeRegion() {
    // Cleared up front so that every early return below leaves an empty region, not the one from
    // the step before.
    regionCount_ = 0;
    regionArea_ = 0.f;
    vesselCount_ = 0;

    std::array<Vec2, kMaxCorners> vessel{};
    const int n = cornerCount_;
    switch (vesselSource_) {
        case Source::Objects:
            for (int i = 0; i < n; ++i) {
                const SceneObject* o = cornerObjects_[static_cast<size_t>(i)].get();
                if (!o) return;
                vessel[static_cast<size_t>(i)] = o->position().xy();
            }
            break;
        case Source::Fixed:
            for (int i = 0; i < n; ++i) vessel[static_cast<size_t>(i)] = fixedCorners_[static_cast<size_t>(i)];
            break;
        case Source::None: return;
    }
    switch (surfaceSource_) {
        case Source::Objects: {
            const SceneObject* o = surfaceObject_.get();
            if (!o) return;
            surfaceY_ = o->position().y;
            break;
        }
        case Source::Fixed: surfaceY_ = fixedSurfaceY_; break;
        case Source::None: return;
    }
    if (!finite(surfaceY_)) return;
    for (int i = 0; i < n; ++i)
        if (!finite(vessel[static_cast<size_t>(i)])) return;

    const float a = signedArea(vessel.data(), n);
    if (std::fabs(a) < kMinVesselArea) return;
    // Clipping keeps what lies left of each edge, so a clockwise ring (negative area) must be
    // turned round. Only the first n entries are reversed; the rest of the array is unused.
    if (a < 0.f) std::reverse(vessel.begin(), vessel.begin() + n);
    if (!isConvexCcw(vessel.data(), n)) {
        if (!warnedShape_)
            engine().recorder().log("FluidVolume on '" + object().path() + "': the vessel is not convex; it holds no fluid");
        warnedShape_ = true;
        return;
    }
    // The uncut vessel is kept because measure() cuts it again at another height when there are
    // waves.
    vessel_ = vessel;
    vesselCount_ = n;
    // One straight cut adds at most one vertex to a convex polygon, so 8 corners give at most 9,
    // which is the size of region_.
    const int count = clipBelow(vessel.data(), n, surfaceY_, region_.data(), static_cast<int>(region_.size()));
    const AreaCentroid ac = polygonAreaCentroid(region_.data(), count);
    // The count alone does not reveal an empty region. A unit square with its bottom at y = 0 and
    // the surface also at 0 clips to four points, all on the bottom edge, with area 0.
    if (count < 3 || ac.area <= 0.f) return;
    regionCount_ = count;
    regionArea_ = ac.area;
    regionMin_ = regionMax_ = region_[0];
    for (int i = 1; i < count; ++i) {
        const Vec2 p = region_[static_cast<size_t>(i)];
        regionMin_ = {std::min(regionMin_.x, p.x), std::min(regionMin_.y, p.y)};
        regionMax_ = {std::max(regionMax_.x, p.x), std::max(regionMax_.y, p.y)};
    }
}

AreaCentroid FluidVolume::submergedPart(const RigidBody2D& body) const {
    if (!body.body_) return {};
    return measure(*body.body_);
}

AreaCentroid FluidVolume::measure(b2Body& body) const {
    AreaCentroid out;
    // Tested before the relief, so a vessel that is empty at the level surface holds nothing under
    // a wave crest either.
    if (regionCount_ < 3) return out;
    const b2Transform& xf = body.GetTransform();
    // On a waving surface the body floats in the vessel cut at the surface's height over it.
    const Vec2* region = region_.data();
    int regionCount = regionCount_;
    Vec2 lo = regionMin_, hi = regionMax_;
    std::array<Vec2, kMaxCorners + 1> raised;
    const SurfaceRelief* relief = relief_.get();
    if (relief && !relief->level() && vesselCount_ >= 3) {
        // One height is taken for the whole body, at its centre of mass, so the cut stays
        // horizontal. With the surface at 2 and a relief of 0.3 the vessel is cut at y = 2.3.
        const float h = relief->reliefAt(body.GetWorldCenter().x);
        if (h != 0.f && finite(h)) {
            regionCount = clipBelow(vessel_.data(), vesselCount_, surfaceY_ + h, raised.data(), static_cast<int>(raised.size()));
            if (regionCount < 3) return out;
            region = raised.data();
            // The bounds must follow the raised cut, or a body above the level but inside a crest
            // would be skipped by the box test below.
            lo = hi = raised[0];
            for (int i = 1; i < regionCount; ++i) {
                const Vec2 p = raised[static_cast<size_t>(i)];
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
            }
        }
    }
    Vec2 shape[kMaxClipVertices];
    Vec2 wet[kMaxClipVertices];
    float area = 0.f;
    Vec2 moment{};
    for (const b2Fixture* f = body.GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        // The broad phase's box always holds the shape: a cheap way past what is nowhere near.
        const b2AABB& box = f->GetAABB(0);
        if (box.upperBound.x < lo.x || box.lowerBound.x > hi.x || box.upperBound.y < lo.y || box.lowerBound.y > hi.y)
            continue;
        int n = 0;
        if (f->GetType() == b2Shape::e_circle) {
            const auto* c = static_cast<const b2CircleShape*>(f->GetShape());
            circlePolygon(fromB2(b2Mul(xf, c->m_p)), c->m_radius, shape);
            n = kCircleSides;
        } else if (f->GetType() == b2Shape::e_polygon) {
            const auto* p = static_cast<const b2PolygonShape*>(f->GetShape());
            n = p->m_count;
            for (int i = 0; i < n; ++i) shape[i] = fromB2(b2Mul(xf, p->m_vertices[i]));
        } else {
            continue;
        }
        const int m = clipPolygon(shape, n, region, regionCount, wet, kMaxClipVertices);
        const AreaCentroid part = polygonAreaCentroid(wet, m);
        // Centroids are weighted by area: parts of area 1 at x = 0 and area 3 at x = 4 balance at
        // x = 12 / 4 = 3.
        area += part.area;
        moment += part.centroid * part.area;
    }
    if (area > 0.f) {
        out.area = area;
        out.centroid = moment / area;
    }
    return out;
}

// Forces are applied with wake = false, which Box2D ignores on a sleeping body, so the caller
// wakes the body first.
void FluidVolume::push(RigidBody2D& rb, const AreaCentroid& part, Vec2 gravity, float dt) const {
    if (!finite(density) || !finite(flowVelocity)) return;
    b2Body& b = *rb.body_;
    const b2Vec2 at = toB2(part.centroid);
    // Archimedes: the weight of the displaced liquid, straight against gravity.
    b.ApplyForce(toB2(gravity * (-density * part.area)), at, false);

    const float fraction = rb.solidArea_ > 0.f ? std::min(1.f, part.area / rb.solidArea_) : 0.f;
    // Explicit drag overshoots once rate x dt passes 1 (the velocity would flip sign), so the
    // rate stops there whatever the coefficients say.
    const float maxRate = dt > 0.f ? 1.f / dt : 0.f;
    // Half submerged with linearDrag 2.5 gives a rate of 1.25 per second. At dt = 0.02 the cap is
    // 50, so a drag of 100 on a fully submerged body acts as 50. Negative coefficients count as 0,
    // so drag never speeds a body up.
    const float linearRate = std::min(std::max(linearDrag, 0.f) * fraction, maxRate);
    const float angularRate = std::min(std::max(angularDrag, 0.f) * fraction, maxRate);

    // The velocity is taken at the submerged centroid, so it includes the part that spin adds
    // there. Multiplying by mass below makes the slowing the same for light and heavy bodies.
    const Vec2 relative = fromB2(b.GetLinearVelocityFromWorldPoint(at)) - flowVelocity;
    b.ApplyForce(toB2(relative * (-linearRate * b.GetMass())), at, false);
    // Box2D reports inertia about the body's origin, so the parallel axis term is taken off. With
    // inertia 20, mass 2 and the centre of mass 3 away from the origin, 20 - 2 x 9 leaves 2.
    const b2Vec2 c = b.GetLocalCenter();
    const float inertia = b.GetInertia() - b.GetMass() * b2Dot(c, c);  // about the centre of mass
    b.ApplyTorque(-angularRate * inertia * b.GetAngularVelocity(), false);
}

}  // namespace eng
