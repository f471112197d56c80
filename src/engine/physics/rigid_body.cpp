/*
 * Ties a scene object to a Box2D body for as long as the component is enabled. Enabling builds the
 * body from the stored settings and the object's transform and takes over the object's colliders;
 * disabling stores the velocities and gives the remaining colliders static bodies of their own.
 * Setters keep their value in a member and pass it on to a live body, while velocities live in the
 * body once there is one. Changes of type, mass or rotation lock end in applyMass(), which makes
 * the total mass come out as mass_ whatever the colliders' area.
 */
#include "engine/physics/rigid_body.h"

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/internal/box2d_glue.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace eng {

using physics_detail::finite;
using physics_detail::fromB2;
using physics_detail::toB2;

namespace {

// The return after the switch covers Dynamic and also any value outside the enum.
b2BodyType bodyTypeToB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
        case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

void complain(const RigidBody2D& rb, const std::string& what) {
    logLine("RigidBody2D on '" + rb.object().path() + "': " + what);
}

// Reads the fixture's user data as a Collider2D, so a fixture on these bodies must carry such a
// pointer or 0.
Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

}  // namespace

// Unlike destroyBody(), this neither saves velocities nor touches the scene object or rebuilds
// static colliders.
RigidBody2D::~RigidBody2D() {
    // onDisabled has normally removed the body already; this only guards a teardown out of order.
    if (body_ && world_) {
        for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
            if (Collider2D* c = colliderOf(f)) c->detach(true);
        world_->removeBody(this);
        world_->b2().DestroyBody(body_);
    }
}

// Without a world body_ stays null, so the setters only store their values; the warning comes once
// per component, however often it is enabled.
void RigidBody2D::onEnabled() {
    world_ = PhysicsWorld::of(engine());
    if (!world_) {
        if (!warnedNoWorld_) complain(*this, "the engine runs no PhysicsWorld; the body stays still");
        warnedNoWorld_ = true;
        return;
    }
    createBody();
}

void RigidBody2D::onDisabled() {
    if (body_) destroyBody();
}

void RigidBody2D::createBody() {
    SceneObject& o = object();
    Vec2 p = o.position().xy();
    float rot = o.rotation();
    if (!finite(p) || !finite(rot)) {
        complain(*this, "its object's transform is not finite; the body starts at the origin");
        p = {};
        rot = 0.f;
    }
    b2BodyDef def;
    def.type = bodyTypeToB2(type_);
    def.position = toB2(p);
    def.angle = rot * kDegToRad;
    // Velocities set or saved while there was no body take effect here, so disabling and enabling
    // again resumes the motion.
    def.linearVelocity = toB2(velocity_);
    def.angularVelocity = angularVelocity_;
    def.linearDamping = linearDamping_;
    def.angularDamping = angularDamping_;
    def.gravityScale = gravityScale_;
    def.fixedRotation = fixedRotation_;
    body_ = world_->b2().CreateBody(&def);
    // Recording the transform the body was made from keeps the next step from taking the object as
    // moved by code.
    syncedPosition_ = o.position().xy();
    syncedRotation_ = o.rotation();
    restArea_ = 0.f;
    restCentroid_ = {};
    world_->addBody(this);

    // Colliders that were static bodies of their own become this body's shapes.
    if (o.getComponent<RigidBody2D>() == this) {
        // Only the component that getComponent() finds takes the colliders, so two bodies never
        // compete for one shape.
        for (size_t i = 0; i < o.componentCount(); ++i) {
            auto* c = dynamic_cast<Collider2D*>(o.componentAt(i));
            if (!c || !c->isActiveAndEnabled()) continue;
            c->detach(false);
            c->attach(this);
        }
    } else {
        complain(*this, "a second rigid body on one object gets no colliders");
    }
    // Must follow the attaching: the density depends on the area of all fixtures together.
    applyMass();
}

void RigidBody2D::destroyBody() {
    SceneObject& o = object();
    // Read before DestroyBody, after which the body's memory is gone; createBody() starts from
    // these values.
    velocity_ = fromB2(body_->GetLinearVelocity());
    angularVelocity_ = body_->GetAngularVelocity();
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        if (Collider2D* c = colliderOf(f)) c->detach(true);
    world_->removeBody(this);
    world_->b2().DestroyBody(body_);
    body_ = nullptr;
    solidArea_ = 0.f;

    // Only this component went away: its colliders stay in the world as static bodies. When the
    // whole object is leaving they are being disabled too, so nothing is rebuilt for them.
    const bool objectLeaving = o.isDestroying() || !o.activeInHierarchy();
    if (objectLeaving) return;
    for (size_t i = 0; i < o.componentCount(); ++i) {
        auto* c = dynamic_cast<Collider2D*>(o.componentAt(i));
        // The hasShape() test leaves alone a collider that already has a shape in the world.
        if (c && c->isActiveAndEnabled() && !c->hasShape()) c->attach(nullptr);
    }
}

// With density 1 a shape's computed mass equals its area. Mass 9 on one circle of radius 0.6 has
// area 1.13, so the density becomes about 7.96 and Box2D arrives at 9 again. Overlapping shapes
// each count in full.
void RigidBody2D::applyMass() {
    if (!body_) return;
    float area = 0.f;
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
        if (f->IsSensor()) continue;
        b2MassData md;
        f->GetShape()->ComputeMass(&md, 1.f);
        area += md.mass;
    }
    solidArea_ = area;
    const float density = area > 0.f ? mass_ / area : 0.f;
    // Box2D counts sensors with a density towards the mass too, so triggers get 0.
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) f->SetDensity(f->IsSensor() ? 0.f : density);
    if (area > 0.f) {
        body_->ResetMassData();
    } else {
        // No solid shape to carry the mass: a point mass at the origin, which cannot be turned.
        b2MassData md;
        md.mass = mass_;
        md.center = {0.f, 0.f};
        md.I = 0.f;
        body_->SetMassData(&md);
    }
}

void RigidBody2D::setBodyType(BodyType type) {
    type_ = type;
    if (!body_) return;
    body_->SetType(bodyTypeToB2(type));
    // SetType recomputes the mass from the fixtures alone, which would lose the point mass of a
    // body without solid shapes.
    applyMass();
}

void RigidBody2D::setMass(float mass) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(mass > 0.f) || !finite(mass)) {
        complain(*this, "mass " + std::to_string(mass) + " is not positive; keeping " + std::to_string(mass_));
        return;
    }
    mass_ = mass;
    applyMass();
}

void RigidBody2D::setGravityScale(float scale) {
    if (!finite(scale)) return;
    gravityScale_ = scale;
    if (body_) {
        body_->SetGravityScale(scale);
        // Box2D does not wake a body for a new gravity scale; a sleeping one would go on hanging
        // where it rests.
        body_->SetAwake(true);
    }
}

void RigidBody2D::setLinearDamping(float damping) {
    if (!(damping >= 0.f) || !finite(damping)) return;
    linearDamping_ = damping;
    if (body_) body_->SetLinearDamping(damping);
}

void RigidBody2D::setAngularDamping(float damping) {
    if (!(damping >= 0.f) || !finite(damping)) return;
    angularDamping_ = damping;
    if (body_) body_->SetAngularDamping(damping);
}

void RigidBody2D::setFixedRotation(bool on) {
    fixedRotation_ = on;
    if (!body_) return;
    body_->SetFixedRotation(on);
    // SetFixedRotation also recomputes the mass from the fixtures, so it is applied again.
    applyMass();
}

Vec2 RigidBody2D::velocity() const { return body_ ? fromB2(body_->GetLinearVelocity()) : velocity_; }

void RigidBody2D::setVelocity(Vec2 v) {
    if (!finite(v)) return;
    if (body_)
        body_->SetLinearVelocity(toB2(v));
    else
        velocity_ = v;
}

// Kept in radians both in the body and in angularVelocity_; degrees exist only at this interface.
float RigidBody2D::angularVelocity() const {
    return (body_ ? body_->GetAngularVelocity() : angularVelocity_) * kRadToDeg;
}

void RigidBody2D::setAngularVelocity(float degPerSecond) {
    if (!finite(degPerSecond)) return;
    const float w = degPerSecond * kDegToRad;
    if (body_)
        body_->SetAngularVelocity(w);
    else
        angularVelocity_ = w;
}

// Without a body the impulse is dropped, not saved for later; a sleeping body is woken by it.
void RigidBody2D::addImpulse(Vec2 impulse) {
    if (body_ && finite(impulse)) body_->ApplyLinearImpulseToCenter(toB2(impulse), true);
}

bool RigidBody2D::isAwake() const { return body_ && body_->GetType() != b2_staticBody && body_->IsAwake(); }

Vec2 RigidBody2D::worldCenterOfMass() const {
    return body_ ? fromB2(body_->GetWorldCenter()) : object().position().xy();
}

}  // namespace eng
