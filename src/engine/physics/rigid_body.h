// A rigid body that moves its scene object under gravity, forces, impulses and collisions.
//
// The body exists while the component is active and enabled (and the engine has a PhysicsWorld);
// colliders on the same object become its shapes. Its total mass is `mass()` whatever its
// colliders: their density is set to mass / (their total area).
//
// Choosing a mass. A swipe throws each additive with an impulse of 85 x the throw vector at its
// centre, so its velocity changes by 85 x throw / mass:
//     mass  8: sideways (0.3, 0.2) gives (3.2, 2.1) units/s, up (0, 0.6) gives 6.4 units/s;
//     mass 10: (2.6, 1.7) and 5.1 units/s;
//     mass 15: (1.7, 1.1) and 3.4 units/s.
// A flick of a few world units per second therefore wants a mass of about 8 to 15. Whether the
// thing floats is then up to its collider area: its density mass / area against the fluid's
// (FluidVolume::density, 10 by default). At rest it floats with the fraction
// density / fluid density of its area below the surface, so pick area = mass / (ratio x 10):
//     fruit, ratio 0.8 to 0.95: mass 9 wants an area of about 1.1 (a circle of radius 0.6);
//     ice, ratio 0.9: floats high, a tenth of it above the surface;
//     a heavy thing, ratio 1.2 to 1.5, sinks at about (1 - 1 / ratio) x 9.81 / linearDrag
//     units/s (0.6 to 1.3 with the default drag).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;

namespace eng {

class Collider2D;
class PhysicsWorld;

/// How a body moves: by the simulation, only by its velocity, or not at all.
enum class BodyType { Dynamic, Kinematic, Static };

class RigidBody2D : public Component {
public:
    RigidBody2D() = default;
    ~RigidBody2D() override;

    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType type);

    /// Total mass in the engine's mass units (1 unless set); must be positive and finite.
    float mass() const { return mass_; }
    void setMass(float mass);

    /// Multiplies world gravity for this body (1: full gravity, 0: none).
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);

    /// Box2D's velocity damping per second, applied everywhere (the fluid adds its own drag).
    float linearDamping() const { return linearDamping_; }
    void setLinearDamping(float damping);
    float angularDamping() const { return angularDamping_; }
    void setAngularDamping(float damping);

    /// A kinematic body that follows its object: when code or a moving parent puts the object
    /// somewhere, the body travels there over the next physics step with the velocity that takes
    /// it there (rather than jumping), so what it touches is pushed as by a moving wall and cannot
    /// be left inside it. Off by default: other bodies jump to where their object is put.
    bool followsObject() const { return followsObject_; }
    void setFollowsObject(bool on) { followsObject_ = on; }

    /// A body with fixed rotation never turns.
    bool fixedRotation() const { return fixedRotation_; }
    void setFixedRotation(bool on);

    /// Linear velocity in world units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Angular velocity in degrees per second, counter-clockwise positive.
    float angularVelocity() const;
    void setAngularVelocity(float degPerSecond);

    /// An instant change of momentum at the centre of mass: velocity changes by impulse / mass.
    void addImpulse(Vec2 impulse);

    /// False while Box2D has put the body to sleep (resting), and while it has no body.
    bool isAwake() const;

    /// True while the body is part of the physics world.
    bool isSimulated() const { return body_ != nullptr; }
    /// World position of the centre of mass (the object's position while not simulated).
    Vec2 worldCenterOfMass() const;
    /// Total area of its solid (non-trigger) colliders, as created.
    float area() const { return solidArea_; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class Collider2D;
    friend class FluidVolume;
    friend class PhysicsWorld;

    void createBody();
    void destroyBody();
    /// Spreads mass_ over the solid colliders' area and has Box2D recompute its mass data.
    void applyMass();

    b2Body* body_ = nullptr;
    PhysicsWorld* world_ = nullptr;

    BodyType type_ = BodyType::Dynamic;
    float mass_ = 1.f;
    float gravityScale_ = 1.f;
    float linearDamping_ = 0.f;
    float angularDamping_ = 0.f;
    bool fixedRotation_ = false;
    bool followsObject_ = false;
    Vec2 velocity_{};             // kept while not simulated
    float angularVelocity_ = 0.f; // radians per second, kept while not simulated
    float solidArea_ = 0.f;

    // The object transform as last synced with the body, to see when code moved the object.
    Vec2 syncedPosition_{};
    float syncedRotation_ = 0.f;
    // The submerged part when the body was last awake, to see when a sleeping body's fluid changed.
    float restArea_ = 0.f;
    Vec2 restCentroid_{};
    bool warnedNoWorld_ = false;
};

}  // namespace eng
