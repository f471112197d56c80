// Buoyancy: the clipping geometry against known areas, the submerged part of real bodies, and
// what the drink needs of it: light things float at the depth their density asks for, heavy ones
// sink slowly, an empty glass lets everything fall out, and a turned glass keeps things at its
// level surface.
#include <cmath>
#include <vector>

#include "engine/physics/fluid_geometry.h"
#include "physics_fixture.h"

namespace {

using eng::AreaCentroid;
using eng::Vec2;
using physics_test::kDt;
using physics_test::kHalfHeight;
using physics_test::kHalfWidth;
using physics_test::PhysicsFixture;

constexpr float kPi = 3.14159265358979f;

// The corners run counter-clockwise, and turning keeps that order. A positive angle also turns
// counter-clockwise.
std::vector<Vec2> turnedRect(float halfW, float halfH, float deg) {
    std::vector<Vec2> v{{-halfW, -halfH}, {halfW, -halfH}, {halfW, halfH}, {-halfW, halfH}};
    for (Vec2& p : v) p = eng::rotateDeg(p, deg);
    return v;
}

// Clips into a fixed buffer and measures the n vertices that came out. A shape that lies clear of
// the surface ends up with area 0.
AreaCentroid below(const std::vector<Vec2>& poly, float y) {
    Vec2 out[eng::kMaxClipVertices];
    const int n = eng::clipBelow(poly.data(), static_cast<int>(poly.size()), y, out, eng::kMaxClipVertices);
    return eng::polygonAreaCentroid(out, n);
}

TEST(FluidGeometry, PartsBelowASurfaceHaveTheirKnownAreaAndCentroid) {
    struct Case {
        const char* name;
        std::vector<Vec2> shape;
        float surface;
        float area;
        Vec2 centroid;
        float tolerance;
    };
    // circlePolygon() writes through a bare pointer, so the vector needs its full kCircleSides
    // entries beforehand.
    std::vector<Vec2> circle(eng::kCircleSides);
    eng::circlePolygon({1.f, 2.f}, 1.f, circle.data());
    const float r2 = std::sqrt(2.f);
    // The turned square has half-diagonals of sqrt(2), so its lower half is a triangle of area 2
    // with its centroid a third of that height down. The whole circle must match pi to about
    // 0.0003; a 16-gon with its corners on the circle has only about 3.06, so the polygon has to
    // be a little larger.
    const Case cases[] = {
        {"square, half under", turnedRect(1.f, 1.f, 0.f), 0.f, 2.f, {0.f, -0.5f}, 1e-5f},
        {"square, all under", turnedRect(1.f, 1.f, 0.f), 5.f, 4.f, {0.f, 0.f}, 1e-5f},
        {"square, clear of it", turnedRect(1.f, 1.f, 0.f), -1.f, 0.f, {0.f, 0.f}, 1e-5f},
        {"diamond, half under", turnedRect(1.f, 1.f, 45.f), 0.f, 2.f, {0.f, -r2 / 3.f}, 1e-5f},
        {"circle, all under", circle, 5.f, kPi, {1.f, 2.f}, 1e-4f},
        // A 16-gon stands in for the circle: its half is within a percent of the true half-disc.
        {"circle, half under", circle, 2.f, kPi / 2.f, {1.f, 2.f - 4.f / (3.f * kPi)}, 0.01f},
    };
    for (const Case& c : cases) {
        const AreaCentroid ac = below(c.shape, c.surface);
        // The tolerance is relative for areas above 1 and absolute below that.
        EXPECT_NEAR(ac.area, c.area, c.tolerance * std::max(1.f, c.area)) << c.name;
        // An empty part has no meaningful centroid, so only its area is checked.
        if (c.area > 0.f) {
            EXPECT_NEAR(ac.centroid.x, c.centroid.x, c.tolerance) << c.name;
            EXPECT_NEAR(ac.centroid.y, c.centroid.y, c.tolerance) << c.name;
        }
    }
}

TEST(FluidGeometry, ClippingByAConvexRegionKeepsTheOverlap) {
    const std::vector<Vec2> unit{{0.f, 0.f}, {1.f, 0.f}, {1.f, 1.f}, {0.f, 1.f}};
    Vec2 out[eng::kMaxClipVertices];
    struct Case {
        const char* name;
        std::vector<Vec2> region;  // counter-clockwise
        float area;
        Vec2 centroid;
    };
    // The first region covers x from 0.5 to 1 and y from 0 to 0.5 of the unit square: area 0.25
    // around {0.75, 0.25}. The others keep everything, nothing, and the half below the diagonal.
    const Case cases[] = {
        {"corner overlap", {{0.5f, -1.f}, {2.f, -1.f}, {2.f, 0.5f}, {0.5f, 0.5f}}, 0.25f, {0.75f, 0.25f}},
        {"inside", {{-1.f, -1.f}, {2.f, -1.f}, {2.f, 2.f}, {-1.f, 2.f}}, 1.f, {0.5f, 0.5f}},
        {"disjoint", {{3.f, 3.f}, {4.f, 3.f}, {4.f, 4.f}}, 0.f, {}},
        {"triangle cuts off half", {{0.f, 0.f}, {1.f, 0.f}, {0.f, 1.f}}, 0.5f, {1.f / 3.f, 1.f / 3.f}},
    };
    for (const Case& c : cases) {
        const int n = eng::clipPolygon(unit.data(), 4, c.region.data(), static_cast<int>(c.region.size()), out,
                                       eng::kMaxClipVertices);
        const AreaCentroid ac = eng::polygonAreaCentroid(out, n);
        EXPECT_NEAR(ac.area, c.area, 1e-5f) << c.name;
        if (c.area > 0.f) {
            EXPECT_NEAR(ac.centroid.x, c.centroid.x, 1e-5f) << c.name;
            EXPECT_NEAR(ac.centroid.y, c.centroid.y, 1e-5f) << c.name;
        }
    }
}

TEST(FluidGeometry, ATurnedVesselHoldsTheLiquidItsSurfaceWasPlacedFor) {
    // Surface heights that the drink places for a vessel of 6.825 x 11.2 (area 76.44) at each
    // turn and fill: the region below them must hold exactly that share of the vessel.
    struct Case {
        float turn, relativeSpace, surfaceY;
    };
    // At half fill the surface stays at 0 for any turn. At 30 and 150 degrees the rectangle is its
    // own mirror image, so a share of 0.3 has the same height in both.
    const Case cases[] = {{0.f, 0.5f, 0.f},       {30.f, 0.3f, -1.9399f}, {45.f, 0.8f, 2.4628f},
                          {90.f, 0.5f, 0.f},      {-60.f, 0.8f, 2.1167f}, {150.f, 0.3f, -1.9399f}};
    for (const Case& c : cases) {
        // A share of 0.3 has to come to 22.93 of the 76.44, and 0.8 to 61.15.
        const AreaCentroid ac = below(turnedRect(kHalfWidth, kHalfHeight, c.turn), c.surfaceY);
        EXPECT_NEAR(ac.area, c.relativeSpace * 76.44f, 0.01f) << "turn " << c.turn;
    }
}

using BuoyancyTest = PhysicsFixture;

// No step runs here, so the bodies are measured exactly where they were placed, before gravity or
// buoyancy can move them.
TEST_F(BuoyancyTest, SubmergedPartOfBodiesMatchesTheirGeometry) {
    eng::FluidVolume* fluid = fixedFluid(0.f);
    eng::RigidBody2D* low = box("low", {0.f, 0.2f}, {1.f, 1.f}, 1.f);        // 0.3 of it under
    eng::RigidBody2D* ball = circle("ball", {-2.f, 0.f}, 0.5f, 1.f);          // half under
    eng::RigidBody2D* wall = box("wall", {3.5f, -2.f}, {1.f, 1.f}, 1.f);      // half outside the wall
    eng::RigidBody2D* diamond = box("diamond", {-1.f, -3.f}, {1.f, 1.f}, 1.f);
    diamond->object().setRotation(45.f);
    // Turning the object alone would not reach the body without a step. Switching it off and on
    // builds the body again with the new angle.
    diamond->setEnabled(false);
    diamond->setEnabled(true);  // made again at its turned placement
    eng::RigidBody2D* dry = box("dry", {0.f, 3.f}, {1.f, 1.f}, 1.f);
    // Called by hand, since no step brings the region up to date in this test.
    fluid->updateRegion();
    EXPECT_NEAR(fluid->regionArea(), 2.f * kHalfWidth * kHalfHeight, 1e-3f);

    struct Case {
        const eng::RigidBody2D* body;
        float area;
        Vec2 centroid;
        float tolerance;
    } const cases[] = {
        {low, 0.3f, {0.f, -0.15f}, 1e-4f},
        {ball, kPi * 0.125f, {-2.f, -4.f * 0.5f / (3.f * kPi)}, 0.005f},
        {wall, kHalfWidth - 3.f, {(3.f + kHalfWidth) / 2.f, -2.f}, 1e-4f},
        {diamond, 1.f, {-1.f, -3.f}, 1e-4f},
        {dry, 0.f, {}, 1e-4f},
    };
    for (const Case& c : cases) {
        const AreaCentroid part = fluid->submergedPart(*c.body);
        EXPECT_NEAR(part.area, c.area, c.tolerance) << c.body->object().name();
        if (c.area > 0.f) {
            EXPECT_NEAR(part.centroid.x, c.centroid.x, c.tolerance) << c.body->object().name();
            EXPECT_NEAR(part.centroid.y, c.centroid.y, c.tolerance) << c.body->object().name();
        }
    }
}

TEST_F(BuoyancyTest, LightThingsFloatAtTheDepthTheirDensityAsksFor) {
    eng::FluidVolume* fluid = fixedFluid(0.f);
    struct Case {
        eng::RigidBody2D* body;
        float ratio;
    };
    // The last argument is the density relative to the liquid. At rest the displaced liquid weighs
    // as much as the body, so that same ratio is the share that should be under.
    const Case cases[] = {
        {box("ice", {-2.f, 1.f}, {1.f, 1.f}, 0.9f), 0.9f},
        {box("cork", {0.f, 1.5f}, {1.2f, 0.6f}, 0.5f), 0.5f},
        {circle("lemon", {2.f, 1.f}, 0.6f, 0.8f), 0.8f},
    };
    steps(500);  // 10 s: long enough to stop bobbing
    for (const Case& c : cases) {
        const std::string& name = c.body->object().name();
        EXPECT_NEAR(submergedShare(*fluid, *c.body), c.ratio, 0.02f) << name;
        EXPECT_LT(c.body->velocity().length(), 0.02f) << name;
        EXPECT_LT(std::fabs(c.body->object().position().y), 0.6f) << name << " floats at the surface";
    }
}

TEST_F(BuoyancyTest, FloatingThingsBobBeforeTheySettle) {
    fixedFluid(0.f);
    eng::RigidBody2D* lemon = circle("lemon", {0.f, 2.f}, 0.6f, 0.85f);
    // Dropped from above, it dives, comes back up past its resting depth and dives again.
    int turns = 0;
    float lastVy = 0.f;
    for (int i = 0; i < 500; ++i) {
        steps(1);
        const float vy = lemon->velocity().y;
        // A change of sign in vy is a turning point. The first step is skipped because lastVy
        // holds no measured speed yet.
        if (i > 0 && (vy > 0.f) != (lastVy > 0.f)) ++turns;
        lastVy = vy;
    }
    // Three turns are the bottom of the dive, the top of the way back up and the bottom of the
    // second dive.
    EXPECT_GE(turns, 3) << "it bobs";
    EXPECT_LT(lemon->velocity().length(), 0.01f) << "and settles within 10 s";
}

TEST_F(BuoyancyTest, HeavyThingsSinkSlowly) {
    eng::FluidVolume* fluid = fixedFluid(0.f);
    eng::RigidBody2D* stone = box("stone", {0.f, -0.5f}, {0.8f, 0.8f}, 1.3f);
    // Three seconds: enough to come close to the final speed, while the stone is still inside the
    // vessel, as the submerged share of 1 below confirms.
    steps(150);
    // Fully under, it sinks at about (1 - 1/1.3) g / linearDrag.
    const float terminal = (1.f - 1.f / 1.3f) * 9.81f / fluid->linearDrag;
    EXPECT_NEAR(submergedShare(*fluid, *stone), 1.f, 1e-3f);
    EXPECT_NEAR(stone->velocity().y, -terminal, 0.1f * terminal);
    EXPECT_LT(stone->object().position().y, -2.f);
    // A free fall of 3 s covers about 4.9 * 9 = 44 units.
    EXPECT_GT(stone->object().position().y, -0.5f - 4.9f * 9.f) << "far slower than a fall";
}

TEST_F(BuoyancyTest, ThrowsFlickFloatingThingsAFewUnitsAndTheySettleBack) {
    fixedFluid(0.f);
    eng::RigidBody2D* lemon = circle("lemon", {0.f, 0.f}, 0.6f, 0.85f);  // mass about 9.6
    eng::RigidBody2D* ice = box("ice", {-2.f, 0.f}, {1.f, 1.f}, 0.9f);     // mass 9
    // The starting heights are not the resting ones, so both settle for 6 s before their places
    // are noted.
    steps(300);
    const Vec2 lemonAt = lemon->object().position().xy();
    const float iceRest = ice->object().position().y;
    lemon->addImpulse(Vec2{0.3f, 0.2f} * 85.f);
    // 51 upward on a mass of 9 gives about 5.7 units per second.
    ice->addImpulse(Vec2{0.f, 0.6f} * 85.f);
    EXPECT_NEAR(lemon->velocity().x, 25.5f / lemon->mass(), 1e-3f);
    float iceTop = iceRest;
    for (int i = 0; i < 400; ++i) {
        steps(1);
        // The highest point is passed between two checks of the end state, so it is tracked at
        // each step.
        iceTop = std::max(iceTop, ice->object().position().y);
    }
    const float moved = lemon->object().position().x - lemonAt.x;
    EXPECT_GT(moved, 0.5f) << "a sideways throw carries it about a unit";
    EXPECT_LT(moved, 2.f);
    EXPECT_GT(iceTop, iceRest + 0.5f) << "an upward throw lifts it out of the liquid";
    EXPECT_NEAR(ice->object().position().y, iceRest, 0.05f) << "and it floats again";
    EXPECT_NEAR(lemon->object().position().y, lemonAt.y, 0.05f);
}

TEST_F(BuoyancyTest, AnEmptyGlassLetsEverythingFallOutOfTheScreen) {
    // The surface height follows a marker object here, so the test can drain the vessel by moving
    // that object.
    Vessel v = markedFluid(0.f);
    eng::RigidBody2D* things[] = {
        box("ice", {-2.f, 0.f}, {1.f, 1.f}, 0.9f),
        circle("lemon", {0.f, 0.f}, 0.6f, 0.8f),
        box("cherry", {2.f, -1.f}, {0.5f, 0.5f}, 0.95f),
    };
    steps(600);
    for (eng::RigidBody2D* t : things) {
        EXPECT_GT(t->object().position().y, -1.f) << t->object().name() << " floats first";
        // Asleep is the hard case: the drained liquid has to wake the things, or they would go on
        // hanging where they floated.
        EXPECT_FALSE(t->isAwake()) << t->object().name() << " has come to rest";
    }
    // The drink is drunk: the surface sinks to the bottom corner and the region is empty.
    v.surface->setPosition({0.f, -kHalfHeight, 0.f});
    // A free fall of 1.5 s covers about 11 units, enough to get from the old surface out past the
    // bottom.
    steps(75);
    EXPECT_FLOAT_EQ(v.fluid->regionArea(), 0.f);
    // The vessel's bottom is at -5.6 and the largest thing has a radius of 0.6, so below -6.2 each
    // of them is wholly out.
    for (eng::RigidBody2D* t : things) EXPECT_LT(t->object().position().y, -6.2f) << t->object().name();
}

TEST_F(BuoyancyTest, ARisingSurfaceLiftsWhatSleepsOnIt) {
    Vessel v = markedFluid(-2.f);
    eng::RigidBody2D* ice = box("ice", {0.f, -2.f}, {1.f, 1.f}, 0.9f);
    steps(400);
    // The surface starts to move only once the ice sleeps, so this also tests that a rising
    // surface wakes it.
    ASSERT_FALSE(ice->isAwake());
    const float rest = ice->object().position().y;
    for (int i = 0; i < 100; ++i) {  // a pour: the surface rises by 2 over 2 s
        // Steps of 0.02 with i + 1 end exactly at 0, a rise of 2 from the starting height.
        v.surface->setPosition({0.f, -2.f + 0.02f * static_cast<float>(i + 1), 0.f});
        steps(1);
    }
    steps(200);
    EXPECT_NEAR(ice->object().position().y, rest + 2.f, 0.05f);
}

TEST_F(BuoyancyTest, ATurnedGlassKeepsThingsAtItsLevelSurface) {
    // Half full, a centred rectangle's level surface stays at the centre height whatever the
    // turn, so the surface object may stand still while the vessel turns under it.
    Vessel v = markedFluid(0.f);
    eng::RigidBody2D* ice = box("ice", {-1.f, 0.f}, {1.f, 1.f}, 0.9f);
    eng::RigidBody2D* lemon = circle("lemon", {1.f, 0.f}, 0.6f, 0.8f);
    steps(250);
    for (int i = 1; i <= 150; ++i) {  // tilt to 45 degrees over 3 s
        // 150 steps of 0.3 degrees end at 45.
        v.root->setRotation(0.3f * static_cast<float>(i));
        steps(1);
        // Checked at each step, because a thing thrown out of the liquid and back in during the
        // turn would look fine at the end.
        for (eng::RigidBody2D* t : {ice, lemon})
            ASSERT_LT(std::fabs(t->object().position().y), 0.7f) << t->object().name() << " at step " << i;
    }
    steps(400);
    // The region really turned: its lowest point is the turned lower left corner.
    float lowest = 0.f;
    for (int i = 0; i < v.fluid->regionVertexCount(); ++i) lowest = std::min(lowest, v.fluid->regionVertex(i).y);
    // The corner {-3.4125, -5.6} turned by 45 degrees lies at about y = -6.37; unturned, the
    // lowest point would be -5.6.
    EXPECT_NEAR(lowest, eng::rotateDeg({-kHalfWidth, -kHalfHeight}, 45.f).y, 1e-3f);
    EXPECT_NEAR(v.fluid->regionArea(), 0.5f * 76.44f, 0.01f);
    // The turn must not change how deep things float, so the shares are the same as in an upright
    // glass.
    for (auto [t, ratio] : {std::pair{ice, 0.9f}, std::pair{lemon, 0.8f}}) {
        EXPECT_NEAR(submergedShare(*v.fluid, *t), ratio, 0.02f) << t->object().name();
        EXPECT_LT(std::fabs(t->object().position().y), 0.6f) << t->object().name();
    }
}

TEST_F(BuoyancyTest, ADisabledFluidHoldsNothing) {
    eng::FluidVolume* fluid = fixedFluid(0.f);
    eng::RigidBody2D* ice = box("ice", {0.f, 0.f}, {1.f, 1.f}, 0.9f);
    steps(400);
    // The ice has to be asleep first, so that the fall below shows that switching the fluid off
    // wakes it.
    ASSERT_FALSE(ice->isAwake());
    fluid->setEnabled(false);
    steps(75);
    EXPECT_LT(ice->object().position().y, -6.2f) << "what slept on it wakes and falls";
}

}  // namespace

namespace {

// A surface standing 0.5 above its level left of x = 0 and 0.5 below it right of it.
class Step : public eng::SurfaceRelief {
public:
    bool flat = false;
    float reliefAt(float x) const override { return flat ? 0.f : (x < 0.f ? 0.5f : -0.5f); }
    bool level() const override { return flat; }
};

// A waving surface is read where each body floats: a box under a crest is deeper in the liquid, one
// under a trough less deep, and with the relief level they are measured as without it.
TEST_F(BuoyancyTest, ThingsAreMeasuredAgainstTheWavingSurfaceOverThem) {
    eng::FluidVolume* fluid = fixedFluid(0.f);
    eng::RigidBody2D* crest = box("crest", {-2.f, 0.f}, {1.f, 1.f}, 1.f);
    eng::RigidBody2D* trough = box("trough", {2.f, 0.f}, {1.f, 1.f}, 1.f);
    auto* relief = object("relief", {})->addComponent<Step>();
    fluid->setSurfaceRelief(relief);
    fluid->updateRegion();
    EXPECT_NEAR(fluid->submergedPart(*crest).area, 1.f, 1e-4f);
    EXPECT_NEAR(fluid->submergedPart(*trough).area, 0.f, 1e-4f);
    relief->flat = true;
    fluid->updateRegion();
    EXPECT_NEAR(fluid->submergedPart(*crest).area, 0.5f, 1e-4f);
    EXPECT_NEAR(fluid->submergedPart(*trough).area, 0.5f, 1e-4f);
}

}  // namespace
