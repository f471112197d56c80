// Collision shapes: circle, box, convex polygon and open chain colliders on a scene object.
//
// A collider becomes a shape of the RigidBody2D on its own object; without one (or while that
// body is disabled) it is a static body of its own, which still follows its object when code or a
// parent moves it. Shapes are made when the collider is enabled, in the object's local
// coordinates scaled by its lossy scale at that moment: set the fields inside an
// Engine::BuildScope (as templates and scenes are built), or call rebuild() after changing them.
// A trigger overlaps without colliding, and has neither mass nor buoyancy.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class b2Body;
class b2Fixture;

namespace eng {

class PhysicsWorld;
class RigidBody2D;

namespace physics_detail {
struct ShapeDef;
}

/// The part every collider shares: surface properties and the link to its body.
class Collider2D : public Component {
public:
    ~Collider2D() override;

    /// Coulomb friction with whatever it touches (Box2D mixes the two as sqrt(a x b)).
    float friction = 0.4f;
    /// Bounciness, 0 (none) to 1 (elastic).
    float restitution = 0.f;
    /// Overlaps without colliding; no mass, no buoyancy.
    bool isTrigger = false;

    /// Makes the shape again from the current fields and the object's current scale.
    void rebuild();
    /// The rigid body it is a shape of, or nullptr while it is a static body of its own.
    RigidBody2D* attachedBody() const { return body_; }
    /// True while it has a shape in the physics world.
    bool hasShape() const { return fixture_ != nullptr; }

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    friend class PhysicsWorld;
    friend class RigidBody2D;

    /// Fills def with the shape in body coordinates for the given object scale; false (after a
    /// log line) when the fields make no usable shape.
    virtual bool buildShape(physics_detail::ShapeDef& def, Vec2 scale) const = 0;

    /// Makes the shape on `owner`'s body, or on a static body of its own when owner is null.
    void attach(RigidBody2D* owner);
    /// Removes the shape (and its own static body); with bodyGone the fixture already died with
    /// its rigid body.
    void detach(bool bodyGone);

    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;
    RigidBody2D* body_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    Vec2 syncedPosition_{};
    float syncedRotation_ = 0.f;
    bool warnedNoWorld_ = false;
};

/// A circle of `radius` around `offset` (scaled by the larger of the object's scales).
class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    Vec2 offset{};

private:
    bool buildShape(physics_detail::ShapeDef& def, Vec2 scale) const override;
};

/// A box of `size` centred on `offset`, turned by `angle` degrees.
class BoxCollider2D : public Collider2D {
public:
    Vec2 size{1.f, 1.f};
    Vec2 offset{};
    float angle = 0.f;

private:
    bool buildShape(physics_detail::ShapeDef& def, Vec2 scale) const override;
};

/// A convex polygon of 3 to 8 vertices in the object's local coordinates. Points that are not
/// convex are replaced by their convex hull (with a log line); fewer than 3 usable points or more
/// than 8 make no shape (with a log line).
class PolygonCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;

private:
    bool buildShape(physics_detail::ShapeDef& def, Vec2 scale) const override;
};

/// An open chain of line segments through `points` (object coordinates), such as the walls and
/// floor of a vessel. It collides from one side only: the right-hand side seen walking from one
/// point to the next, so a chain laid clockwise holds what is inside it. Points closer together
/// than Box2D keeps apart are merged; fewer than 2 left make no shape (with a log line). A chain
/// has no area, so it carries no mass and no buoyancy.
class ChainCollider2D : public Collider2D {
public:
    std::vector<Vec2> points;

private:
    bool buildShape(physics_detail::ShapeDef& def, Vec2 scale) const override;
};

}  // namespace eng
