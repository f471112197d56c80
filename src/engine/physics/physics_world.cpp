#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/scene_object.h"
#include "engine/internal/box2d_glue.h"
#include "engine/physics/collider.h"
#include "engine/physics/fluid_volume.h"
#include "engine/physics/rigid_body.h"

namespace eng {

using physics_detail::finite;
using physics_detail::fromB2;
using physics_detail::toB2;

namespace {

// A sleeping body wakes when its submerged area changes by more than this share of its own
// area, or its submerged centroid moves further than kRestCentroidShift: small enough that a
// surface sinking by a few millimetres wakes what floats on it, large enough that the rounding
// of a resting body's own numbers never does.
constexpr float kRestAreaShare = 0.002f;
constexpr float kRestCentroidShift = 0.01f;

template <class T>
void eraseOne(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);  // keeps creation order, which the state hash follows
}

void wakeTouching(b2Body& body) {
    for (b2ContactEdge* ce = body.GetContactList(); ce; ce = ce->next) ce->other->SetAwake(true);
}

}  // namespace

PhysicsWorld::PhysicsWorld() : world_(std::make_unique<b2World>(b2Vec2(0.f, -9.81f))) {}

PhysicsWorld::~PhysicsWorld() {
    // The engine destroys its objects before its systems, so normally nothing is left here; any
    // component still linked forgets a body that dies with the b2World.
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
            if (auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer)) {
                c->fixture_ = nullptr;
                c->ownBody_ = nullptr;
                c->body_ = nullptr;
                c->world_ = nullptr;
            }
    for (RigidBody2D* rb : bodies_) {
        rb->body_ = nullptr;
        rb->world_ = nullptr;
    }
    for (FluidVolume* f : fluids_) f->world_ = nullptr;
}

PhysicsWorld* PhysicsWorld::of(const Engine& engine) { return engine.system<PhysicsWorld>(); }

Vec2 PhysicsWorld::gravity() const { return fromB2(world_->GetGravity()); }

void PhysicsWorld::setGravity(Vec2 g) {
    if (!finite(g)) return;
    world_->SetGravity(toB2(g));
    // Box2D leaves sleeping bodies where they are; a new gravity concerns all of them.
    for (RigidBody2D* rb : bodies_)
        if (rb->body_->GetType() == b2_dynamicBody) rb->body_->SetAwake(true);
}

void PhysicsWorld::onFixedStep(Engine&, float dt) { step(dt); }

void PhysicsWorld::step(float dt) {
    if (!(dt > 0.f) || !std::isfinite(dt)) return;
    stepDt_ = dt;
    pickUpMovedObjects();
    applyBuoyancy();
    world_->Step(dt, velocityIterations, positionIterations);
    writeBackTransforms();
    ++steps_;
}

int PhysicsWorld::bodyCount() const { return world_->GetBodyCount(); }

std::uint32_t PhysicsWorld::stateHash() const {
    std::uint32_t h = 2166136261u;
    auto mix = [&h](float v) {
        const long long q = std::llround(static_cast<double>(v) * 1e4);
        unsigned char bytes[sizeof q];
        std::memcpy(bytes, &q, sizeof q);
        for (unsigned char b : bytes) {
            h ^= b;
            h *= 16777619u;
        }
    };
    for (const RigidBody2D* rb : bodies_) {
        const b2Vec2& p = rb->body_->GetPosition();
        mix(p.x);
        mix(p.y);
    }
    return h;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::addBody(RigidBody2D* body) { bodies_.push_back(body); }
void PhysicsWorld::removeBody(RigidBody2D* body) { eraseOne(bodies_, body); }
void PhysicsWorld::addStaticCollider(Collider2D* collider) { staticColliders_.push_back(collider); }
void PhysicsWorld::removeStaticCollider(Collider2D* collider) { eraseOne(staticColliders_, collider); }

void PhysicsWorld::addFluid(FluidVolume* fluid) {
    fluids_.push_back(fluid);
    parts_.resize(fluids_.size());
    fluidsChanged_ = true;
}

void PhysicsWorld::removeFluid(FluidVolume* fluid) {
    eraseOne(fluids_, fluid);
    parts_.resize(fluids_.size());
    fluidsChanged_ = true;
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::pickUpMovedObjects() {
    for (RigidBody2D* rb : bodies_) {
        const SceneObject& o = rb->object();
        const Vec2 p = o.position().xy();
        const float r = o.rotation();
        if (rb->followsObject_ && rb->body_->GetType() == b2_kinematicBody) {
            followObject(*rb, p, r);
            continue;
        }
        if (p == rb->syncedPosition_ && r == rb->syncedRotation_) continue;
        if (!finite(p) || !finite(r)) continue;  // a broken transform is not passed to Box2D
        b2Body& b = *rb->body_;
        b.SetTransform(toB2(p), r * kDegToRad);
        if (b.GetType() == b2_staticBody)
            wakeTouching(b);
        else
            b.SetAwake(true);
        rb->syncedPosition_ = p;
        rb->syncedRotation_ = r;
    }
    for (Collider2D* c : staticColliders_) {
        const SceneObject& o = c->object();
        const Vec2 p = o.position().xy();
        const float r = o.rotation();
        if (p == c->syncedPosition_ && r == c->syncedRotation_) continue;
        if (!finite(p) || !finite(r)) continue;
        c->ownBody_->SetTransform(toB2(p), r * kDegToRad);
        // Box2D does not wake what rests on a static body that is moved.
        wakeTouching(*c->ownBody_);
        c->syncedPosition_ = p;
        c->syncedRotation_ = r;
    }
}

void PhysicsWorld::followObject(RigidBody2D& rb, Vec2 p, float r) {
    b2Body& b = *rb.body_;
    if (!finite(p) || !finite(r)) {
        b.SetLinearVelocity({0.f, 0.f});
        b.SetAngularVelocity(0.f);
        return;
    }
    // The shorter way round, so a turn across 0/360 degrees is a small step and not a spin.
    float turn = r * kDegToRad - b.GetAngle();
    turn = std::remainder(turn, 2.f * b2_pi);
    const b2Vec2 move = toB2(p) - b.GetPosition();
    b.SetLinearVelocity((1.f / stepDt_) * move);
    b.SetAngularVelocity(turn / stepDt_);
    if (move.LengthSquared() > 0.f || turn != 0.f) b.SetAwake(true);
}

void PhysicsWorld::applyBuoyancy() {
    bool changed = fluidsChanged_;
    fluidsChanged_ = false;
    for (FluidVolume* f : fluids_) changed = f->updateRegion() || changed;
    if (fluids_.empty() && !changed) return;
    const Vec2 g = gravity();
    const size_t nf = fluids_.size();
    for (RigidBody2D* rb : bodies_) {
        b2Body& b = *rb->body_;
        if (b.GetType() != b2_dynamicBody) continue;
        // A sleeping body has not moved, so while no fluid changed its submerged part has not.
        if (!changed && !b.IsAwake()) continue;
        float area = 0.f;
        Vec2 moment{};
        for (size_t i = 0; i < nf; ++i) {
            parts_[i] = fluids_[i]->measure(b);
            area += parts_[i].area;
            moment += parts_[i].centroid * parts_[i].area;
        }
        const Vec2 centroid = area > 0.f ? moment / area : Vec2{};
        if (!b.IsAwake()) {
            // Box2D integrates nothing for a sleeping body, so it keeps sleeping only while the
            // fluid around it is as it was when it fell asleep.
            const bool sameArea = std::fabs(area - rb->restArea_) <= kRestAreaShare * rb->solidArea_;
            const bool sameCentroid =
                area <= 0.f || (centroid - rb->restCentroid_).sqrMagnitude() <= kRestCentroidShift * kRestCentroidShift;
            if (sameArea && sameCentroid) continue;
            b.SetAwake(true);
        }
        for (size_t i = 0; i < nf; ++i)
            if (parts_[i].area > 0.f) fluids_[i]->push(*rb, parts_[i], g, stepDt_);
        rb->restArea_ = area;
        rb->restCentroid_ = centroid;
    }
}

void PhysicsWorld::writeBackTransforms() {
    for (RigidBody2D* rb : bodies_) {
        const b2Body& b = *rb->body_;
        if (b.GetType() == b2_staticBody) continue;
        // A follower has gone where its object already is; writing back its rounding would
        // move the object away from where its parent put it.
        if (rb->followsObject_ && b.GetType() == b2_kinematicBody) continue;
        SceneObject& o = rb->object();
        const b2Vec2& p = b.GetPosition();
        o.setPosition({p.x, p.y, o.position().z});
        o.setRotation(b.GetAngle() * kRadToDeg);
        // What the object reads back (after any parent's transform), so an untouched object is
        // never mistaken for one that code moved.
        rb->syncedPosition_ = o.position().xy();
        rb->syncedRotation_ = o.rotation();
    }
}

}  // namespace eng
