// A headless engine with a physics world, stepped one 0.02 s fixed step per frame, and helpers
// that build the bodies and vessels the physics tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/fluid_volume.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace physics_test {

inline constexpr float kDt = 0.02f;

// The vessel of a drink camera of size 5 and aspect 0.5625 at height 0: the rectangle 0.6 larger
// than the view on every side.
inline constexpr float kHalfWidth = 3.4125f;
inline constexpr float kHalfHeight = 5.6f;

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : world(engine.addSystem<eng::PhysicsWorld>()) { eng::clearLog(); }

    /// Runs n frames of exactly one fixed step each.
    void steps(int n) {
        for (int i = 0; i < n; ++i) engine.step(kDt);
    }

    eng::SceneObject* object(const std::string& name, eng::Vec2 at, float z = 0.f, eng::SceneObject* parent = nullptr) {
        eng::SceneObject* o = engine.createObject(name, parent);
        o->setPosition({at.x, at.y, z});
        return o;
    }

    /// A dynamic body with a box collider of the given size and the mass that gives it `ratio`
    /// times the fluid's density.
    eng::RigidBody2D* box(const std::string& name, eng::Vec2 at, eng::Vec2 size, float ratio,
                          float fluidDensity = 10.f) {
        eng::Engine::BuildScope scope(engine);
        eng::SceneObject* o = object(name, at);
        auto* c = o->addComponent<eng::BoxCollider2D>();
        c->size = size;
        auto* rb = o->addComponent<eng::RigidBody2D>();
        rb->setMass(ratio * fluidDensity * size.x * size.y);
        return rb;
    }

    eng::RigidBody2D* circle(const std::string& name, eng::Vec2 at, float radius, float ratio,
                             float fluidDensity = 10.f) {
        eng::Engine::BuildScope scope(engine);
        eng::SceneObject* o = object(name, at);
        auto* rb = o->addComponent<eng::RigidBody2D>();
        auto* c = o->addComponent<eng::CircleCollider2D>();
        c->radius = radius;
        rb->setMass(ratio * fluidDensity * 3.14159265f * radius * radius);
        return rb;
    }

    /// A lone box collider: a static body. Fields are set inside a build scope, as templates do,
    /// so the shape is made from them.
    eng::BoxCollider2D* staticBox(const std::string& name, eng::Vec2 at, eng::Vec2 size, bool trigger = false) {
        eng::Engine::BuildScope scope(engine);
        auto* c = object(name, at)->addComponent<eng::BoxCollider2D>();
        c->size = size;
        c->isTrigger = trigger;
        return c;
    }

    /// The upright drink vessel as a fixed polygon with a fixed surface height.
    eng::FluidVolume* fixedFluid(float surfaceY) {
        eng::SceneObject* o = object("fluid", {});
        auto* f = o->addComponent<eng::FluidVolume>();
        f->setVesselPolygon({{-kHalfWidth, -kHalfHeight}, {kHalfWidth, -kHalfHeight}, {kHalfWidth, kHalfHeight},
                             {-kHalfWidth, kHalfHeight}});
        f->setSurfaceHeight(surfaceY);
        return f;
    }

    /// The vessel as the drink builds it: four corner marks under a root that turns, and a
    /// surface object that stays level.
    struct Vessel {
        eng::SceneObject* root;
        eng::SceneObject* surface;
        eng::FluidVolume* fluid;
    };
    Vessel markedFluid(float surfaceY) {
        Vessel v{};
        v.root = object("drink", {});
        eng::SceneObject* lb = object("pointLeftBottom", {-kHalfWidth, -kHalfHeight}, 0.f, v.root);
        eng::SceneObject* rb = object("pointRightBottom", {kHalfWidth, -kHalfHeight}, 0.f, v.root);
        eng::SceneObject* rt = object("pointRightTop", {kHalfWidth, kHalfHeight}, 0.f, v.root);
        eng::SceneObject* lt = object("pointLeftTop", {-kHalfWidth, kHalfHeight}, 0.f, v.root);
        v.surface = object("waterline", {0.f, surfaceY});
        v.fluid = v.root->addComponent<eng::FluidVolume>();
        v.fluid->setVesselCorners({lb, rb, rt, lt});
        v.fluid->setSurfaceObject(v.surface);
        return v;
    }

    /// The share of a body's collider area below the surface, as the fluid sees it now.
    static float submergedShare(const eng::FluidVolume& f, const eng::RigidBody2D& rb) {
        return f.submergedPart(rb).area / rb.area();
    }

    eng::Engine engine;
    eng::PhysicsWorld& world;
};

}  // namespace physics_test
