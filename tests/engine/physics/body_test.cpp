// Rigid bodies and colliders in the engine: gravity, impulses, transforms that follow the body and
// bodies that follow code, the bodies' lifetime with their objects, bad shapes, and a pinned run.
#include <array>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/physics/physics_world.h"
#include "physics_fixture.h"

namespace {

using eng::Vec2;
using physics_test::kDt;
using physics_test::PhysicsFixture;

using BodyTest = PhysicsFixture;

// Each pass drops a fresh ball under a different gravity scale; at scale 0 both expected values
// reduce to no motion, so the ball must stay at y = 20.
TEST_F(BodyTest, FallsUnderGravityAtTheRightRate) {
    for (float scale : {1.f, 0.5f, 0.f}) {
        eng::RigidBody2D* rb = circle("ball", {0.f, 20.f}, 0.5f, 1.f);
        rb->object().setPosition({0.f, 20.f, 3.f});
        rb->setGravityScale(scale);
        const int n = 50;
        steps(n);
        // Box2D integrates v then x (symplectic Euler): after n steps v = n g h and the drop is
        // g h^2 n (n + 1) / 2.
        const float g = 9.81f * scale;
        EXPECT_NEAR(rb->velocity().y, -g * kDt * n, 1e-3f) << "scale " << scale;
        // With h = 0.02 and scale 1, fifty steps give v = 9.81 and a drop of 9.81 * 0.0004 * 1275
        // = 5.003. The continuous formula g t^2 / 2 would give 4.905, far outside the tolerance,
        // so this pins the order of integration as well as the rate.
        EXPECT_NEAR(rb->object().position().y, 20.f - g * kDt * kDt * n * (n + 1) / 2.f, 1e-3f) << "scale " << scale;
        EXPECT_FLOAT_EQ(rb->object().position().z, 3.f) << "the object keeps its depth";
        engine.destroy(&rb->object());
        // destroy() only takes effect at the end of a frame. A step of zero length gets rid of the
        // old ball before the next pass puts another one in the same place.
        engine.step(0.f);
    }
}

// The impulse is (25.5, 17), so the bare body of mass 2 must reach (12.75, 8.5) and the triangle
// of mass 15 must reach (1.7, 1.133). Only the mass that was set may count, not the number or area
// of the shapes.
TEST_F(BodyTest, ImpulseChangesVelocityByImpulseOverMassWhateverTheShapes) {
    struct Case {
        const char* name;
        float mass;
        int shapes;  // 0: none, 1: a circle, 2: a box and an offset circle, 3: a triangle and a trigger
    };
    const Case cases[] = {{"bare", 2.f, 0}, {"circle", 10.f, 1}, {"box and circle", 8.f, 2}, {"triangle", 15.f, 3}};
    const Vec2 impulse = Vec2{0.3f, 0.2f} * 85.f;
    for (const Case& c : cases) {
        eng::RigidBody2D* rb = nullptr;
        {
            // Radius, size and points are assigned after addComponent but before this scope
            // closes, and no rebuild() follows. Code that sets such fields on a collider already
            // enabled has to call rebuild() itself.
            eng::Engine::BuildScope scope(engine);
            eng::SceneObject* o = object(c.name, {0.f, 0.f});
            rb = o->addComponent<eng::RigidBody2D>();
            rb->setGravityScale(0.f);
            if (c.shapes == 1) o->addComponent<eng::CircleCollider2D>()->radius = 0.7f;
            if (c.shapes == 2) {
                o->addComponent<eng::BoxCollider2D>()->size = {1.f, 0.4f};
                auto* cc = o->addComponent<eng::CircleCollider2D>();
                cc->radius = 0.3f;
                // The offset moves the area-weighted centre to about x = 0.21, away from the
                // object's origin. A push applied at the origin would therefore turn this body,
                // which the angular velocity check would catch.
                cc->offset = {0.5f, 0.f};
            }
            if (c.shapes == 3) {
                o->addComponent<eng::PolygonCollider2D>()->points = {{0.f, 0.f}, {1.f, 0.f}, {0.f, 2.f}};
                // This trigger covers 9 pi units of area around a triangle of area 1, and the
                // velocity must still be the impulse over the mass that was set.
                auto* t = o->addComponent<eng::CircleCollider2D>();
                t->isTrigger = true;
                t->radius = 3.f;
            }
        }
        rb->setMass(c.mass);  // also after the body exists
        rb->addImpulse(impulse);
        // No step runs between the impulse and these reads, so addImpulse has to change the
        // velocity at once.
        EXPECT_NEAR(rb->velocity().x, impulse.x / c.mass, 1e-4f) << c.name;
        EXPECT_NEAR(rb->velocity().y, impulse.y / c.mass, 1e-4f) << c.name;
        // The push is at the centre of mass: nothing starts to turn.
        EXPECT_NEAR(rb->angularVelocity(), 0.f, 1e-4f) << c.name;
    }
}

TEST_F(BodyTest, ObjectFollowsTheBodyAndCodeMovesTheBody) {
    eng::RigidBody2D* rb = circle("ball", {1.f, 2.f}, 0.5f, 1.f);
    rb->object().setPosition({1.f, 2.f, -4.f});
    rb->setGravityScale(0.f);
    rb->setVelocity({1.f, -2.f});
    rb->setAngularVelocity(90.f);
    steps(50);
    eng::SceneObject& o = rb->object();
    // Fifty steps make one second, so the motion equals the velocities: x goes 1 + 1 = 2, y goes 2
    // - 2 = 0, and the object turns by 90 degrees.
    EXPECT_NEAR(o.position().x, 2.f, 1e-4f);
    EXPECT_NEAR(o.position().y, 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(o.position().z, -4.f);
    EXPECT_NEAR(o.rotation(), 90.f, 1e-2f);

    // Moved by code: the body starts from there, keeping its motion.
    o.setPosition({-3.f, 5.f, -4.f});
    o.setRotation(10.f);
    // The step must take up the new placement first and integrate from it: x = -3 + 0.02 = -2.98,
    // y = 5 - 0.04 = 4.96, rotation 10 + 1.8 = 11.8. If the body's old placement won, x would end
    // near 2.02 instead.
    steps(1);
    EXPECT_NEAR(o.position().x, -3.f + kDt, 1e-4f);
    EXPECT_NEAR(o.position().y, 5.f - 2.f * kDt, 1e-4f);
    EXPECT_NEAR(o.rotation(), 10.f + 90.f * kDt, 1e-2f);
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-5f);
}

TEST_F(BodyTest, ABodyUnderAParentKeepsItsWorldPlace) {
    eng::SceneObject* parent = object("parent", {10.f, 0.f});
    parent->setRotation(90.f);
    parent->setLocalScale({2.f, 2.f});
    // The position given is in world space. Under a parent turned by 90 degrees and scaled by 2 it
    // becomes local (2, 0), and a fall in the world is a move along the local x axis at half the
    // size. Writing the body's world position straight into the local one would fail here.
    eng::SceneObject* o = object("child", {10.f, 4.f}, 0.f, parent);
    auto* rb = o->addComponent<eng::RigidBody2D>();
    steps(25);
    EXPECT_NEAR(o->position().x, 10.f, 1e-3f);
    // The drop is 9.81 * 0.0004 * 325 = 1.275, so the child ends near y = 2.725; the parent's
    // scale must not stretch it.
    EXPECT_NEAR(o->position().y, 4.f - 9.81f * kDt * kDt * 25 * 26 / 2.f, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * kDt * 25, 1e-3f);
}

TEST_F(BodyTest, ASleepingBodyMovedByCodeWakesAndFalls) {
    staticBox("ground", {0.f, -1.f}, {20.f, 2.f});
    eng::RigidBody2D* rb = box("crate", {0.f, 1.f}, {1.f, 1.f}, 1.f);
    // Three seconds leave time for the short fall, for the contact to settle and for the body to
    // fall asleep. The floor's top is at -1 + 1 = 0, so a crate of height 1 rests with its centre
    // at 0.5.
    steps(150);
    ASSERT_FALSE(rb->isAwake()) << "a resting body sleeps";
    EXPECT_NEAR(rb->object().position().y, 0.5f, 0.02f) << "it rests on the ground";
    // The solver skips a sleeping body, so this write has to wake it or the crate would hang at y
    // = 5. Ten steps of free fall then drop it by about 0.22, to 4.78.
    rb->object().setPosition({0.f, 5.f, 0.f});
    steps(10);
    EXPECT_TRUE(rb->isAwake());
    EXPECT_LT(rb->object().position().y, 4.9f);
}

TEST_F(BodyTest, AStaticColliderThatMovesCarriesWhatRestsOnIt) {
    eng::SceneObject* ground = &staticBox("ground", {0.f, -1.f}, {20.f, 2.f})->object();
    eng::RigidBody2D* rb = box("crate", {0.f, 1.f}, {1.f, 1.f}, 1.f);
    steps(150);
    ASSERT_FALSE(rb->isAwake());
    ground->setPosition({0.f, -3.f, 0.f});  // the floor drops away under a sleeping crate
    // The floor's top is now at -2, so the crate must come to rest at -1.5. Falling those 2 units
    // takes about 32 steps, which leaves only a few of the 40 for settling.
    steps(40);
    EXPECT_NEAR(rb->object().position().y, -1.5f, 0.02f);
}

TEST_F(BodyTest, DestroyedOrDeactivatedObjectsLeaveTheWorld) {
    eng::SceneObject* ground = &staticBox("ground", {0.f, -1.f}, {20.f, 2.f})->object();
    eng::RigidBody2D* rb = box("crate", {0.f, 3.f}, {1.f, 1.f}, 1.f);
    eng::SceneObject* holder = object("holder", {});
    eng::RigidBody2D* child = circle("pip", {2.f, 3.f}, 0.2f, 1.f);
    child->object().setParent(holder);
    // The ground, the crate and the pip have a body each; the holder has neither a collider nor a
    // rigid body and adds none.
    ASSERT_EQ(world.bodyCount(), 3);

    // Unlike destroy(), setActive changes the body count at once, with no step in between.
    rb->object().setActive(false);
    EXPECT_EQ(world.bodyCount(), 2);
    EXPECT_FALSE(rb->isSimulated());
    steps(10);
    EXPECT_FLOAT_EQ(rb->object().position().y, 3.f) << "an inactive object does not move";
    rb->object().setActive(true);
    EXPECT_EQ(world.bodyCount(), 3);
    steps(10);
    EXPECT_LT(rb->object().position().y, 3.f) << "back in the world, it falls again";

    holder->setActive(false);  // deactivating a parent takes the child's body out
    EXPECT_EQ(world.bodyCount(), 2);

    engine.destroy(&rb->object());
    EXPECT_EQ(world.bodyCount(), 2) << "destruction waits for the end of the frame";
    engine.step(kDt);
    EXPECT_EQ(world.bodyCount(), 1);
    // The pip's body already left when the holder was deactivated, so of these two calls only the
    // ground's lowers the count, from 1 to 0.
    engine.destroy(holder);
    engine.destroy(ground);
    engine.step(kDt);
    EXPECT_EQ(world.bodyCount(), 0);
}

TEST_F(BodyTest, ACollidersBodyIsStaticUntilARigidBodyJoinsIt) {
    eng::SceneObject* o = object("thing", {0.f, 0.f});
    auto* shape = o->addComponent<eng::CircleCollider2D>();
    EXPECT_EQ(world.bodyCount(), 1);
    EXPECT_EQ(shape->attachedBody(), nullptr);
    steps(10);
    EXPECT_FLOAT_EQ(o->position().y, 0.f) << "a lone collider is static";

    // The object keeps a single body throughout: the collider's static one is taken over, not
    // joined by a second, so the count stays at 1 while attachedBody() changes from null to this
    // component.
    auto* rb = o->addComponent<eng::RigidBody2D>();
    rb->setMass(4.f);
    EXPECT_EQ(world.bodyCount(), 1) << "the static body became the rigid body";
    EXPECT_EQ(shape->attachedBody(), rb);
    // No radius was set, so this also fixes the default of 0.5: pi * 0.25 = 0.785.
    EXPECT_NEAR(rb->area(), 3.14159f * 0.25f, 1e-4f);
    rb->addImpulse({4.f, 0.f});
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-5f);

    // Disabling the rigid body hands the shape back to a static body. Destroying the component
    // afterwards must not take that body away; it goes only when the last collider is disabled.
    rb->setEnabled(false);
    EXPECT_EQ(world.bodyCount(), 1);
    EXPECT_EQ(shape->attachedBody(), nullptr);
    EXPECT_TRUE(shape->hasShape()) << "the collider stays as a static body";
    engine.destroy(rb);
    engine.step(kDt);
    EXPECT_EQ(world.bodyCount(), 1);
    shape->setEnabled(false);
    EXPECT_EQ(world.bodyCount(), 0);
}

TEST_F(BodyTest, CollidersStopBodiesAndTriggersDoNot) {
    staticBox("floor", {0.f, -1.f}, {4.f, 2.f});
    staticBox("ghost", {6.f, -1.f}, {4.f, 2.f}, true);
    eng::RigidBody2D* kept = circle("kept", {0.f, 2.f}, 0.5f, 1.f);
    eng::RigidBody2D* lost = circle("lost", {6.f, 2.f}, 0.5f, 1.f);
    eng::SceneObject* slab = object("slab", {-6.f, 2.f});
    slab->addComponent<eng::RigidBody2D>();
    auto* tilted = slab->addComponent<eng::BoxCollider2D>();
    tilted->size = {2.f, 0.5f};
    tilted->angle = 90.f;  // stands upright: 0.5 wide, 2 tall
    tilted->rebuild();     // fields set after the collider was enabled take effect on a rebuild
    staticBox("ledge", {-6.f, -0.25f}, {1.f, 0.5f});
    steps(100);
    EXPECT_NEAR(kept->object().position().y, 0.5f, 0.02f);
    // Nothing holds this ball, so in 100 steps it falls about 19.8 units, from 2 to roughly -17.8.
    EXPECT_LT(lost->object().position().y, -5.f);
    // The ledge's top is at 0, so the upright slab has its centre at 1. Had the angle been
    // ignored, it would lie flat with its centre at 0.25.
    EXPECT_NEAR(slab->position().y, 1.f, 0.02f) << "the turned box stands on its short side";
}

TEST_F(BodyTest, ShapesScaleWithTheObjectWhenTheyAreMade) {
    eng::SceneObject* parent = object("parent", {});
    parent->setLocalScale({2.f, 3.f});
    eng::SceneObject* o = object("thing", {}, 0.f, parent);
    auto* rb = o->addComponent<eng::RigidBody2D>();
    o->addComponent<eng::CircleCollider2D>()->radius = 0.5f;  // scaled by the larger factor, 3
    // The radius becomes 0.5 * 3 = 1.5. No rebuild() is needed, because 0.5 is also the default
    // radius the circle was made with.
    EXPECT_NEAR(rb->area(), 3.14159265f * 1.5f * 1.5f, 1e-3f);
    auto* b = o->addComponent<eng::BoxCollider2D>();
    b->size = {1.f, 1.f};
    b->angle = 45.f;  // a turned square on a stretched object is a parallelogram of area 6
    b->rebuild();
    // The turned square's half diagonals of 0.707 stretch to 1.414 and 2.121, which gives 2 *
    // 1.414 * 2.121 = 6. The two shapes lie over each other, and area() still adds them in full:
    // 7.07 + 6.
    EXPECT_NEAR(rb->area(), 3.14159265f * 2.25f + 6.f, 1e-3f);
}

TEST_F(BodyTest, BadInputIsLoggedAndHarmless) {
    eng::SceneObject* o = object("bad", {});
    auto* rb = o->addComponent<eng::RigidBody2D>();
    struct PolygonCase {
        const char* name;
        std::vector<Vec2> points;
        bool makesShape;
    };
    // The first four sets enclose no area and must make no shape. The last has a dent at (0.5,
    // 0.5), which lies inside the triangle of the other three points, so its hull can be used
    // instead.
    const PolygonCase polygons[] = {
        {"two points", {{0.f, 0.f}, {1.f, 0.f}}, false},
        {"nine points", std::vector<Vec2>(9, Vec2{0.f, 0.f}), false},
        {"collinear", {{0.f, 0.f}, {1.f, 1.f}, {2.f, 2.f}}, false},
        {"repeated", {{0.f, 0.f}, {0.f, 0.f}, {0.001f, 0.f}}, false},
        {"not convex", {{0.f, 0.f}, {2.f, 0.f}, {0.5f, 0.5f}, {0.f, 2.f}}, true},
    };
    for (const PolygonCase& c : polygons) {
        auto* p = o->addComponent<eng::PolygonCollider2D>();
        p->points = c.points;
        p->rebuild();
        EXPECT_EQ(p->hasShape(), c.makesShape) << c.name;
        engine.destroy(p);
    }
    EXPECT_TRUE(eng::logContains("PolygonCollider2D on 'bad': the points are not convex"));
    // The hull (0,0), (2,0), (0,2) has area 2. It still counts although destroy(p) was called,
    // because no step has ended the frame yet; a step placed before this line would remove it.
    EXPECT_NEAR(rb->area(), 2.f, 1e-4f) << "the hull of the non-convex points";

    auto* zero = o->addComponent<eng::CircleCollider2D>();
    zero->radius = 0.f;
    zero->rebuild();
    EXPECT_FALSE(zero->hasShape());
    auto* flat = o->addComponent<eng::BoxCollider2D>();
    flat->size = {1.f, 0.f};
    flat->rebuild();
    EXPECT_FALSE(flat->hasShape());

    rb->setMass(0.f);
    rb->setMass(-3.f);
    // NaN compares false with everything, so a check such as mass <= 0 alone would let it through.
    // All three calls must leave the mass at its initial 1.
    rb->setMass(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(rb->mass(), 1.f);
    EXPECT_TRUE(eng::logContains("RigidBody2D on 'bad': mass"));
    rb->addImpulse({std::numeric_limits<float>::infinity(), 0.f});
    rb->setVelocity({std::numeric_limits<float>::quiet_NaN(), 0.f});
    o->setPosition({std::numeric_limits<float>::quiet_NaN(), 0.f, 0.f});
    steps(5);  // Box2D would assert on any of these
    EXPECT_TRUE(std::isfinite(rb->velocity().x));
}

TEST(PhysicsWithoutWorld, BodiesDoNothingAndSaySo) {
    // The log outlives a single test, so it is emptied first; otherwise a message left by an
    // earlier test could satisfy the check at the end.
    eng::clearLog();
    eng::Engine engine;
    eng::SceneObject* o = engine.createObject("lonely");
    auto* rb = o->addComponent<eng::RigidBody2D>();
    o->addComponent<eng::CircleCollider2D>();
    rb->addImpulse({1.f, 1.f});
    engine.step(kDt);
    EXPECT_FALSE(rb->isSimulated());
    EXPECT_FLOAT_EQ(o->position().y, 0.f);
    EXPECT_TRUE(eng::logContains("RigidBody2D on 'lonely': the engine runs no PhysicsWorld"));
}

// A small scene run for a fixed number of steps must always end in the same state: bodies of
// every shape falling onto a floor and each other, some of them into a fluid, one thrown.
// Each body's end position in units of 1e-4 (as PhysicsWorld::stateHash rounds it), by name.
struct EndState {
    std::uint32_t hash = 0;
    // Kept in creation order, 'a' to 'f', which the comparison with the pinned table relies on.
    std::vector<std::pair<std::string, std::array<long long, 2>>> bodies;
};

// Expects a fresh engine and the world that was added to it. The engine owns the objects, so names
// and rounded positions are copied out and the result stays valid after the engine is gone.
EndState pinnedSceneRun(eng::Engine& engine, eng::PhysicsWorld& world) {
    eng::RigidBody2D* thrown = nullptr;
    std::vector<eng::SceneObject*> objects;
    {
        eng::Engine::BuildScope scope(engine);
        eng::SceneObject* floor = engine.createObject("floor");
        floor->setPosition({0.f, -6.f, 0.f});
        floor->addComponent<eng::BoxCollider2D>()->size = {12.f, 1.f};
        auto* fluid = engine.createObject("fluid")->addComponent<eng::FluidVolume>();
        // The vessel stands on the floor's top at -5.5 and spans x from -3 to 0. Filled to -1, it
        // holds liquid 4.5 deep.
        fluid->setVesselPolygon({{-3.f, -5.5f}, {0.f, -5.5f}, {0.f, 2.f}, {-3.f, 2.f}});
        fluid->setSurfaceHeight(-1.f);
        for (int i = 0; i < 6; ++i) {
            const float fi = static_cast<float>(i);
            eng::SceneObject* o = engine.createObject(std::string(1, static_cast<char>('a' + i)));
            // The bodies start on a rising diagonal from (-2.5, 1) to (2, 4.5): 'a', 'b' and 'c'
            // are above the vessel, the other three to the right of it.
            o->setPosition({-2.5f + 0.9f * fi, 1.f + 0.7f * fi, 0.f});
            o->setRotation(17.f * fi);
            auto* rb = o->addComponent<eng::RigidBody2D>();
            rb->setMass(3.f + fi);
            // The shapes repeat every three bodies: 'a' and 'd' are circles, 'b' and 'e' boxes,
            // 'c' and 'f' triangles.
            if (i % 3 == 0) o->addComponent<eng::CircleCollider2D>()->radius = 0.4f;
            if (i % 3 == 1) o->addComponent<eng::BoxCollider2D>()->size = {0.8f, 0.5f};
            if (i % 3 == 2)
                o->addComponent<eng::PolygonCollider2D>()->points = {{-0.4f, -0.3f}, {0.5f, -0.2f}, {0.1f, 0.5f}};
            if (i == 4) thrown = rb;
            objects.push_back(o);
        }
    }
    // This is body 'e' with mass 3 + 4 = 7, so it sets off at about (-3.64, 2.43), up and to the
    // left across the others.
    thrown->addImpulse(Vec2{-0.3f, 0.2f} * 85.f);
    for (int i = 0; i < 300; ++i) engine.step(kDt);
    EndState end;
    end.hash = world.stateHash();
    for (const eng::SceneObject* o : objects)
        end.bodies.push_back({o->name(), {std::llround(static_cast<double>(o->position().x) * 1e4),
                                          std::llround(static_cast<double>(o->position().y) * 1e4)}});
    return end;
}

TEST(Determinism, AFixedRunEndsInAPinnedState) {
    EndState ends[2];
    for (EndState& end : ends) {
        eng::Engine engine;
        // Each pass builds its own engine and destroys it at the end of the pass, so the second
        // run can inherit nothing from the first.
        end = pinnedSceneRun(engine, engine.addSystem<eng::PhysicsWorld>());
    }
    // Comparing the runs with each other first separates two kinds of failure: a difference here
    // means the simulation does not repeat itself, while a failure only below means it repeats but
    // ends somewhere new.
    EXPECT_EQ(ends[0].hash, ends[1].hash) << "two engines replay the same steps to the same state";
    // The pinned end, body by body, so a change names the first body and coordinate it moved.
    const std::pair<std::string, std::array<long long, 2>> pinned[] = {
        {"a", {-25000, -10418}}, {"b", {-15994, -38419}}, {"c", {-8675, -52292}},
        {"d", {3673, -50950}},   {"e", {-196242, -901950}}, {"f", {12762, -53049}},
    };
    // The loop indexes both lists with the same i, so a difference in length has to stop the test
    // here. In the table 'e' ends at (-19.6, -90.2): it went past the floor's left edge at x = -6
    // and kept falling.
    ASSERT_EQ(ends[0].bodies.size(), std::size(pinned));
    for (std::size_t i = 0; i < std::size(pinned); ++i) {
        const auto& [name, at] = ends[0].bodies[i];
        ASSERT_EQ(name, pinned[i].first);
        for (int axis = 0; axis < 2; ++axis)
            ASSERT_EQ(at[static_cast<std::size_t>(axis)], pinned[i].second[static_cast<std::size_t>(axis)])
                << "body '" << name << "' " << (axis == 0 ? "x" : "y") << " (in 1e-4 units) moved first";
    }
    // The hash alone cannot say which body moved, so it comes after the loop, whose ASSERTs end
    // the test at the first coordinate that differs.
    EXPECT_EQ(ends[0].hash, 0x1178d8aeu) << std::hex << "hash 0x" << ends[0].hash;
}

}  // namespace
