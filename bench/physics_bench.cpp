// Physics cost per fixed step: a dozen additives floating in the drink's vessel, resting (asleep)
// and while the glass is swayed back and forth (every body awake, buoyancy clipped every step).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/fluid_volume.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

constexpr float kDt = 0.02f;

// The drink's vessel (a camera of size 5, aspect 0.5625) half full, with twelve things in it:
// circles and boxes of fruit-like and ice-like densities, as the shop drops them.
struct FloatingScene {
    eng::Engine engine;
    eng::SceneObject* root = nullptr;

    FloatingScene() {
        engine.addSystem<eng::PhysicsWorld>();
        eng::Engine::BuildScope scope(engine);
        root = engine.createObject("drink");
        const float hw = 3.4125f, hh = 5.6f;
        auto corner = [&](const char* name, float x, float y) {
            eng::SceneObject* o = engine.createObject(name, root);
            o->setPosition({x, y, 0.f});
            return o;
        };
        eng::SceneObject* lb = corner("pointLeftBottom", -hw, -hh);
        eng::SceneObject* rb = corner("pointRightBottom", hw, -hh);
        eng::SceneObject* rt = corner("pointRightTop", hw, hh);
        eng::SceneObject* lt = corner("pointLeftTop", -hw, hh);
        eng::SceneObject* surface = engine.createObject("waterline");
        auto* fluid = root->addComponent<eng::FluidVolume>();
        fluid->setVesselCorners({lb, rb, rt, lt});
        fluid->setSurfaceObject(surface);
        for (int i = 0; i < 12; ++i) {
            const float fi = static_cast<float>(i);
            eng::SceneObject* o = engine.createObject(std::string(1, static_cast<char>('a' + i)));
            o->setPosition({-2.25f + 0.9f * static_cast<float>(i % 6), 0.5f + 1.2f * static_cast<float>(i / 6), 0.f});
            auto* body = o->addComponent<eng::RigidBody2D>();
            float area = 0.f;
            if (i % 2 == 0) {
                auto* c = o->addComponent<eng::CircleCollider2D>();
                c->radius = 0.4f;
                area = 3.14159265f * c->radius * c->radius;
            } else {
                auto* c = o->addComponent<eng::BoxCollider2D>();
                c->size = {0.7f, 0.7f};
                area = 0.49f;
            }
            body->setMass((0.8f + 0.01f * fi) * fluid->density * area);
        }
    }

    void run(int steps) {
        for (int i = 0; i < steps; ++i) engine.step(kDt);
    }
};

void BM_FloatingAtRest(benchmark::State& state) {
    FloatingScene scene;
    scene.run(1000);  // long enough for every thing to settle and fall asleep
    for (auto _ : state) scene.engine.step(kDt);
    state.SetLabel("12 floating bodies, asleep");
}
BENCHMARK(BM_FloatingAtRest)->Unit(benchmark::kMicrosecond);

void BM_FloatingWhileSwayed(benchmark::State& state) {
    FloatingScene scene;
    scene.run(250);
    float t = 0.f;
    for (auto _ : state) {
        // +-30 degrees with a 2 s period: the vessel polygon turns every step and nothing rests.
        t += kDt;
        scene.root->setRotation(30.f * std::sin(3.14159265f * t));
        scene.engine.step(kDt);
    }
    state.SetLabel("12 floating bodies, glass swayed");
}
BENCHMARK(BM_FloatingWhileSwayed)->Unit(benchmark::kMicrosecond);

}  // namespace
