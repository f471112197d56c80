// A body of liquid that makes things float: the part of a convex vessel below a level surface.
//
// Every fixed step, just before Box2D steps, the physics world asks each enabled FluidVolume to
// place its region (the vessel polygon clipped to y <= surface height, from the corner and
// surface objects' world positions of that moment) and to push every dynamic body that overlaps
// it. Each solid collider is clipped against the region (circles as 16-sided polygons of equal
// area); on the submerged area A with centroid c the body gets
//     buoyancy       density x A x |g|, against gravity, at c;
//     linear drag    -linearDrag x (A / body area) x mass x (velocity at c - flowVelocity), at c;
//     angular drag   -angularDrag x (A / body area) x (inertia about its centre) x spin.
// The surface is horizontal in the world (turning the vessel turns the polygon only), unless a
// SurfaceRelief on it says how far it stands off that level at a world x: each body is then
// measured against the vessel cut at the surface's height where the body's centre of mass is.
// An empty region (surface at or below the vessel's lowest corner) pushes nothing, so things
// fall through. A sleeping body is left asleep until its submerged part changes.
#pragma once

#include <array>
#include <initializer_list>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/fluid_geometry.h"

class b2Body;

namespace eng {

class PhysicsWorld;
class RigidBody2D;
class SceneObject;

/// Waves on a fluid's surface: the height of the surface over its level at world x.
class SurfaceRelief : public Component {
public:
    virtual float reliefAt(float worldX) const = 0;
    /// No relief anywhere (every height exactly 0).
    virtual bool level() const = 0;
};

class FluidVolume : public Component {
public:
    /// Most corners a vessel may have.
    static constexpr int kMaxCorners = 8;

    FluidVolume() = default;
    ~FluidVolume() override;

    // Mass per square world unit. 10 puts the additives' masses where a throw of 85 x (0.3, 0.2)
    // flicks them at 2 to 3 units/s (mass 8 to 15, see rigid_body.h) while their sprites stay a
    // world unit or so across: a thing of area 1 floats at masses below 10.
    float density = 10.f;
    // Per second: how fast a fully submerged body loses its velocity relative to the fluid
    // (e-folding time 1 / 2.5 = 0.4 s). A floating thing bobbing on its buoyancy (about 3.3 rad/s
    // for a body a unit tall) is then damped to a third of its swing per bob, so it visibly bobs a
    // few times and settles within a few seconds, and a sideways flick of 2.5 units/s carries it
    // about a unit, while a heavy thing sinks at a slow 0.6 to 1.3 units/s.
    float linearDrag = 2.5f;
    // Per second: how fast a fully submerged body loses its spin (e-folding time 0.25 s). A slice
    // tipped by 60 degrees then rights itself in about a second with hardly any rocking, where 1
    // would rock it by +-45 degrees for several seconds; much more and it would creep upright.
    float angularDrag = 4.f;
    // The liquid's own velocity in world units per second; still unless a drink stirs it.
    Vec2 flowVelocity{};

    /// Takes the vessel from scene objects: each step, their world positions in ring order
    /// (either winding, convex, 3 to 8 of them) are its corners. A corner object that is
    /// destroyed leaves the region empty.
    void setVesselCorners(std::initializer_list<SceneObject*> corners);
    /// Takes a fixed vessel polygon in world coordinates (ring order, convex, 3 to 8 corners).
    void setVesselPolygon(std::initializer_list<Vec2> corners);
    /// The surface stands at this object's world y each step; once it is destroyed the region is
    /// empty.
    void setSurfaceObject(SceneObject* surface);
    /// Waves on the surface, read where each body floats; none when it is destroyed.
    void setSurfaceRelief(SurfaceRelief* relief) { relief_ = relief; }
    /// A fixed surface height in world y (replaces a surface object).
    void setSurfaceHeight(float y);

    /// Places the region from the corners and the surface as they stand now (the physics world
    /// does this every fixed step); true when the region or the density differs from before.
    bool updateRegion();
    /// The region as last placed: a convex counter-clockwise polygon, empty when the vessel holds
    /// no liquid.
    int regionVertexCount() const { return regionCount_; }
    Vec2 regionVertex(int i) const { return region_[static_cast<size_t>(i)]; }
    /// Area of the region as last placed.
    float regionArea() const { return regionArea_; }
    /// The surface height as last placed.
    float surfaceHeight() const { return surfaceY_; }

    /// The submerged area and its centroid for a body's solid colliders, against the region as
    /// last placed (zero area for a body that is not simulated).
    AreaCentroid submergedPart(const RigidBody2D& body) const;

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;

    void placeRegion();
    AreaCentroid measure(b2Body& body) const;
    void push(RigidBody2D& body, const AreaCentroid& part, Vec2 gravity, float dt) const;

    enum class Source { None, Objects, Fixed };
    Source vesselSource_ = Source::None;
    Source surfaceSource_ = Source::None;
    std::array<Ref<SceneObject>, kMaxCorners> cornerObjects_{};
    std::array<Vec2, kMaxCorners> fixedCorners_{};
    int cornerCount_ = 0;
    Ref<SceneObject> surfaceObject_;
    Ref<SurfaceRelief> relief_;
    std::array<Vec2, kMaxCorners> vessel_{};  // as last placed, counter-clockwise
    int vesselCount_ = 0;
    float fixedSurfaceY_ = 0.f;

    std::array<Vec2, kMaxCorners + 1> region_{};
    int regionCount_ = 0;
    float regionArea_ = 0.f;
    float surfaceY_ = 0.f;
    float placedDensity_ = 0.f;
    Vec2 regionMin_{}, regionMax_{};
    PhysicsWorld* world_ = nullptr;
    bool warnedShape_ = false;
};

}  // namespace eng
