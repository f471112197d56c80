// The 2D physics system: one Box2D world, stepped once per fixed step, with our buoyancy on top.
//
// Per fixed step, after every component's fixed step:
//   1. bodies whose scene object was moved by code (or by a moving parent) take its transform
//      (a kinematic body that follows its object gets the velocity that takes it there instead);
//   2. every enabled FluidVolume places its region and pushes the dynamic bodies in it;
//   3. Box2D steps (8 velocity and 3 position iterations);
//   4. the scene objects of dynamic and kinematic bodies take their body's x, y and angle (z kept).
// Bodies are made by RigidBody2D and the colliders while they are active and enabled, so a
// deactivated or destroyed object has no body in the world.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/fluid_geometry.h"

class b2World;

namespace eng {

class Collider2D;
class FluidVolume;
class RigidBody2D;

class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The physics world that an engine runs, or nullptr when it has none.
    static PhysicsWorld* of(const Engine& engine);

    /// World gravity in world units per second squared; (0, -9.81) unless changed.
    Vec2 gravity() const;
    void setGravity(Vec2 g);

    /// Box2D solver iterations per step.
    int velocityIterations = 8;
    int positionIterations = 3;

    /// The engine's fixed step: runs step(dt).
    void onFixedStep(Engine& engine, float dt) override;
    /// One physics step of dt seconds, in the order described at the top of this file.
    void step(float dt);

    /// Bodies in the Box2D world (dynamic, kinematic and the static ones of lone colliders).
    int bodyCount() const;
    /// Physics steps run so far.
    std::uint64_t stepCount() const { return steps_; }
    /// FNV-1a over every rigid body's x and y rounded to 1e-4, in the order the bodies were made:
    /// pins a run of fixed steps in determinism tests and traces.
    std::uint32_t stateHash() const;

private:
    friend class Collider2D;
    friend class FluidVolume;
    friend class RigidBody2D;

    b2World& b2() { return *world_; }
    void addBody(RigidBody2D* body);
    void removeBody(RigidBody2D* body);
    void addStaticCollider(Collider2D* collider);
    void removeStaticCollider(Collider2D* collider);
    void addFluid(FluidVolume* fluid);
    void removeFluid(FluidVolume* fluid);

    void pickUpMovedObjects();
    /// Gives a following kinematic body the velocities that carry it to (p, r degrees) in one step.
    void followObject(RigidBody2D& rb, Vec2 p, float r);
    void applyBuoyancy();
    void writeBackTransforms();

    std::unique_ptr<b2World> world_;
    std::vector<RigidBody2D*> bodies_;          // in creation order
    std::vector<Collider2D*> staticColliders_;  // colliders with a static body of their own
    std::vector<FluidVolume*> fluids_;
    std::vector<AreaCentroid> parts_;           // one per fluid, reused every step
    bool fluidsChanged_ = false;                // a fluid came or went since the last step
    std::uint64_t steps_ = 0;
    float stepDt_ = 0.02f;                     // the step being run
};

}  // namespace eng
