// Checks the drink's arithmetic: vessel layout, corner order, level surface against an independent
// area measure, rim overflow, tilt target, turn smoothing and the shake filter.
#include "game/drink/drink_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using drink_math::VesselLayout;
using eng::Vec3;
using Ring = std::array<Vec3, 4>;

// The drink camera used throughout: a phone in portrait, camera at height 0.
constexpr float kOrtho = 5.f;
constexpr float kAspect = 0.5625f;

// Turns the corner marks about the origin as a turned parent would. Quarter turns are done exactly
// unless `floatQuarters`, so that the level ties between corners really occur.
Ring turned(const Ring& ring, float deg, bool floatQuarters = false) {
    Ring out;
    const float quarters = deg / 90.f;
    const bool exactQuarter = !floatQuarters && quarters == std::floor(quarters);
    const int q = exactQuarter ? ((static_cast<int>(quarters) % 4) + 4) % 4 : 0;
    constexpr float kCos[4] = {1.f, 0.f, -1.f, 0.f};
    constexpr float kSin[4] = {0.f, 1.f, 0.f, -1.f};
    for (int i = 0; i < 4; ++i) {
        const eng::Vec2 p = exactQuarter
                                ? eng::Vec2{ring[i].x * kCos[q] - ring[i].y * kSin[q],
                                            ring[i].x * kSin[q] + ring[i].y * kCos[q]}
                                : eng::rotateDeg(ring[i].xy(), deg);
        out[i] = {p.x, p.y, ring[i].z};
    }
    return out;
}

struct Placed {
    Ring ring;
    Vec3 surface;
    float bandwidth;
};

// What the drink does every fixed step once its root is turned.
Placed place(const VesselLayout& v, const Ring& ring, float space) {
    const Vec3 surface = drink_math::surfacePosition(drink_math::orderedCorners(ring), space, v.maxSpace);
    return {ring, surface, drink_math::bandwidth(surface.y, ring[2].y, ring[3].y)};
}

// Area of the polygon `ring` below the line y = level, by clipping and the shoelace formula, in
// double precision so that it does not share the float errors of the code under test.
double areaBelow(const Ring& ring, double level) {
    std::vector<std::pair<double, double>> poly;
    for (int i = 0; i < 4; ++i) {
        const double ax = ring[i].x, ay = ring[i].y;
        const double bx = ring[(i + 1) % 4].x, by = ring[(i + 1) % 4].y;
        const bool aIn = ay <= level, bIn = by <= level;
        if (aIn) poly.emplace_back(ax, ay);
        if (aIn != bIn) {
            const double t = (level - ay) / (by - ay);
            poly.emplace_back(ax + (bx - ax) * t, level);
        }
    }
    double twice = 0.0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const auto& [x0, y0] = poly[i];
        const auto& [x1, y1] = poly[(i + 1) % poly.size()];
        twice += x0 * y1 - x1 * y0;
    }
    return std::fabs(twice) * 0.5;
}

// ---- Vessel layout --------------------------------------------------------------------------------

TEST(VesselLayout, LiesAroundTheCameraViewWithMargin) {
    struct Case {
        float ortho, aspect, camY, z;
    };
    for (const Case c : {Case{5.f, 0.5625f, 0.f, -1.f}, Case{3.f, 16.f / 9.f, 2.5f, 4.f},
                         Case{7.25f, 0.75f, -1.f, 0.f}}) {
        SCOPED_TRACE(c.ortho);
        const VesselLayout v = drink_math::layoutVessel(c.ortho, c.aspect, c.camY, c.z);
        const float halfW = c.ortho * c.aspect + 0.6f;
        EXPECT_FLOAT_EQ(v.leftBottom.x, -halfW);
        EXPECT_FLOAT_EQ(v.rightBottom.x, halfW);
        EXPECT_FLOAT_EQ(v.rightTop.x, halfW);
        EXPECT_FLOAT_EQ(v.leftTop.x, -halfW);
        EXPECT_FLOAT_EQ(v.leftBottom.y, c.camY - c.ortho - 0.6f);
        EXPECT_EQ(v.rightBottom.y, v.leftBottom.y);
        EXPECT_FLOAT_EQ(v.rightTop.y, c.camY + c.ortho + 0.6f);
        EXPECT_EQ(v.leftTop.y, v.rightTop.y);
        for (const Vec3& p : v.ring()) EXPECT_EQ(p.z, c.z);
        EXPECT_FLOAT_EQ(v.width, 2.f * halfW);
        EXPECT_FLOAT_EQ(v.height, 2.f * c.ortho + 1.2f);
        EXPECT_FLOAT_EQ(v.maxSpace, v.width * v.height);
    }
    const VesselLayout v = drink_math::layoutVessel(kOrtho, kAspect, 0.f, 0.f);
    EXPECT_NEAR(v.rightTop.x, 3.4125f, 1e-6f);
    EXPECT_NEAR(v.rightTop.y, 5.6f, 1e-6f);
    EXPECT_NEAR(v.width, 6.825f, 1e-5f);
    EXPECT_NEAR(v.height, 11.2f, 1e-5f);
    EXPECT_NEAR(v.maxSpace, 76.44f, 1e-4f);
}

// The drink's camera fitted to the screen above a banner: the vessel laid out around its view is
// that part of the screen exactly, at the main camera's scale, whatever the screen and banner.
TEST(GameView, TheVesselAroundTheFittedViewIsTheScreenAboveTheBanner) {
    struct Case {
        const char* why;
        eng::Vec2 screen;
        float banner, mainOrtho, mainY;
    };
    for (const Case c : {Case{"a phone with a banner", {540.f, 960.f}, 75.f, 5.f, 0.f},
                         Case{"no banner", {540.f, 960.f}, 0.f, 5.f, 0.f},
                         Case{"small, main camera moved", {270.f, 480.f}, 38.f, 4.2f, -0.8f},
                         Case{"landscape", {1280.f, 720.f}, 50.f, 5.f, 0.f}}) {
        SCOPED_TRACE(c.why);
        const drink_math::ViewFit f = drink_math::fitGameView(c.screen, c.banner, c.mainOrtho, c.mainY);
        const float ppu = c.screen.y / (2.f * c.mainOrtho);
        // The viewport's height in pixels is twice its orthographic size at the main camera's scale.
        EXPECT_NEAR(f.h * c.screen.y, 2.f * f.orthographicSize * ppu, 1e-3f);
        EXPECT_EQ(f.cameraY, c.mainY) << "the vessel stays centred where the drink turns";
        const float aspect = f.w * c.screen.x / (f.h * c.screen.y);
        const VesselLayout v = drink_math::layoutVessel(f.orthographicSize, aspect, f.cameraY, 0.f);
        // In pixels from the viewport's centre, the vessel reaches the screen's edges and the banner's top.
        const float centreX = (f.x + f.w * 0.5f) * c.screen.x, centreY = (f.y + f.h * 0.5f) * c.screen.y;
        EXPECT_NEAR(centreX + v.leftBottom.x * ppu, 0.f, 0.01f);
        EXPECT_NEAR(centreX + v.rightTop.x * ppu, c.screen.x, 0.01f);
        EXPECT_NEAR(centreY + (v.leftBottom.y - f.cameraY) * ppu, c.banner, 0.01f) << "the floor on the banner's top";
        EXPECT_NEAR(centreY + (v.leftTop.y - f.cameraY) * ppu, c.screen.y, 0.01f) << "the rim on the screen's top";
    }
    // A banner taller than half the screen (a broken service) still leaves half of it.
    const drink_math::ViewFit f = drink_math::fitGameView({540.f, 960.f}, 5000.f, 5.f, 0.f);
    EXPECT_GT(f.h, 0.f);
    EXPECT_NEAR(f.y * 960.f, 480.f + 0.6f * 96.f, 0.01f);
}

// ---- Corner order ---------------------------------------------------------------------------------

TEST(CornerOrder, LowestThenLowerNeighbourThenHigherThenOpposite) {
    struct Case {
        std::array<float, 4> y;  // ring order: lower left, lower right, upper right, upper left
        std::array<int, 4> order;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, {0, 1, 3, 2}},      // upright: ring order wins the tie, the level neighbour first
        {{-1, 1, 1, -1}, {0, 3, 1, 2}},    // a quarter turn counter-clockwise
        {{1, 1, 0, 0}, {2, 3, 1, 0}},      // upside down
        {{1, -1, -1, 1}, {1, 2, 0, 3}},    // a quarter turn clockwise
        {{2, 1, 0, 1}, {2, 3, 1, 0}},      // both neighbours level: the right one counts as lower
        {{3, 1, 2, 0}, {3, 2, 0, 1}},      // the left neighbour lower
        {{-2, -3, 1, 2}, {1, 0, 2, 3}},    // the right neighbour lower
        {{1, 1, 1, 1}, {0, 1, 3, 2}},      // all level
    };
    for (const Case& c : cases) {
        Ring ring;
        for (int i = 0; i < 4; ++i) ring[i] = {static_cast<float>(i), c.y[i], 0.f};
        EXPECT_EQ(drink_math::cornerOrder(ring), c.order) << c.y[0] << ' ' << c.y[1] << ' ' << c.y[2] << ' ' << c.y[3];
        const Ring seq = drink_math::orderedCorners(ring);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(seq[i].x, static_cast<float>(c.order[i]));
    }
}

// ---- Surface and bandwidth --------------------------------------------------------------------------

TEST(LiquidSurface, ReproducesTheWorkedValues) {
    struct Case {
        float turn, relativeSpace, surfaceY, rty, lty, bandwidth;
    };
    const Case cases[] = {
        {0.f, 0.5f, 0.0000f, 5.6000f, 5.6000f, 0.f},
        {30.f, 0.3f, -1.9399f, 6.5560f, 3.1435f, 0.f},
        {45.f, 0.8f, 2.4628f, 6.3728f, 1.5468f, 0.1898f},
        {90.f, 0.5f, 0.0000f, 3.4125f, -3.4125f, 0.5f},
        {-60.f, 0.8f, 2.1167f, -0.1553f, 5.7553f, 0.3844f},
        {150.f, 0.3f, -1.9399f, -3.1435f, -6.5560f, 1.f},
    };
    const VesselLayout v = drink_math::layoutVessel(kOrtho, kAspect, 0.f, 0.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.turn);
        // Both the exact turn and the float rotation a real parent produces must give the figures.
        for (const Ring& ring : {turned(v.ring(), c.turn), turned(v.ring(), c.turn, true)}) {
            const Placed p = place(v, ring, c.relativeSpace * v.maxSpace);
            EXPECT_NEAR(p.surface.y, c.surfaceY, 6e-5f);
            EXPECT_NEAR(p.surface.x, 0.f, 1e-5f);
            EXPECT_NEAR(ring[2].y, c.rty, 6e-5f);
            EXPECT_NEAR(ring[3].y, c.lty, 6e-5f);
            EXPECT_NEAR(p.bandwidth, c.bandwidth, 6e-5f);
        }
    }
}

TEST(LiquidSurface, EnclosesTheGivenAreaAtEveryTurnAndFill) {
    std::vector<std::pair<float, bool>> turns;  // turn, quarter turns by float rotation
    for (float t = 0.f; t < 360.f; t += 7.3f) turns.emplace_back(t, false);
    const float diag = std::atan2(5.6f, 3.4125f) * eng::kRadToDeg;  // the lowest corner's neighbours level
    for (float t : {diag, 180.f - diag, 180.f + diag, 360.f - diag}) turns.emplace_back(t, false);
    for (float t : {0.f, 90.f, 180.f, 270.f, -90.f}) {
        turns.emplace_back(t, false);  // exact quarters: level ties
        turns.emplace_back(t, true);   // as a float rotation gives them: nearly level
    }

    // The portrait vessel, and a landscape one off the turning centre.
    const VesselLayout vessels[] = {drink_math::layoutVessel(kOrtho, kAspect, 0.f, -2.f),
                                    drink_math::layoutVessel(3.f, 16.f / 9.f, 1.5f, 0.f)};
    constexpr int kFills = 60;
    for (const VesselLayout& v : vessels) {
        for (const auto& [turn, floatQuarters] : turns) {
            const Ring ring = turned(v.ring(), turn, floatQuarters);
            const Vec3 centre = (ring[0] + ring[2]) * 0.5f;
            float minY = ring[0].y, maxY = ring[0].y;
            for (const Vec3& p : ring) minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
            float previousY = -std::numeric_limits<float>::infinity();
            for (int i = 0; i <= kFills; ++i) {
                const float space = v.maxSpace * static_cast<float>(i) / kFills;
                const Placed p = place(v, ring, space);
                SCOPED_TRACE(testing::Message() << "turn " << turn << " space " << space);
                ASSERT_FALSE(std::isnan(p.surface.y));
                EXPECT_GE(p.surface.y, minY);
                EXPECT_LE(p.surface.y, maxY + 1e-5f);
                EXPECT_NEAR(areaBelow(ring, p.surface.y), space, 1e-5 * v.maxSpace);
                EXPECT_GE(p.surface.y, previousY - 1e-5f);  // more liquid never lowers the surface
                EXPECT_NEAR(p.surface.x, centre.x, 1e-5f);
                EXPECT_EQ(p.surface.z, v.leftBottom.z);  // the waterline keeps the corners' z
                EXPECT_GE(p.bandwidth, 0.f);
                EXPECT_LE(p.bandwidth, 1.f);
                previousY = p.surface.y;
            }
        }
    }
}

TEST(LiquidSurface, UprightRisesLinearlyAndStopsAtTheRim) {
    const VesselLayout v = drink_math::layoutVessel(kOrtho, kAspect, 0.f, 0.f);
    const Ring ring = v.ring();
    const float bottom = v.leftBottom.y;
    for (const float fraction : {0.f, 0.1f, 0.5f, 0.85f, 0.999f}) {
        const float space = fraction * v.maxSpace;
        EXPECT_NEAR(place(v, ring, space).surface.y, bottom + space / v.width, 1e-5f) << fraction;
    }
    // Brim-full upright is 0/0 in the top formula; the surface stands at the rim instead.
    // Fills outside the vessel are held to empty or full.
    struct Case {
        float space, surfaceY;
    };
    for (const Case c : {Case{v.maxSpace, v.leftTop.y}, Case{v.maxSpace * 1.5f, v.leftTop.y},
                         Case{-3.f, bottom}, Case{std::numeric_limits<float>::infinity(), v.leftTop.y}}) {
        const Placed p = place(v, ring, c.space);
        EXPECT_FLOAT_EQ(p.surface.y, c.surfaceY) << c.space;
        EXPECT_EQ(p.bandwidth, 0.f) << c.space;  // exactly at both rim corners
    }
    // The same clamping at a tilt: beyond full is full, below empty is empty.
    const Ring tilted = turned(ring, 30.f);
    EXPECT_EQ(place(v, tilted, v.maxSpace * 2.f).surface.y, place(v, tilted, v.maxSpace).surface.y);
    EXPECT_EQ(place(v, tilted, -1.f).surface.y, place(v, tilted, 0.f).surface.y);
}

TEST(LiquidSurface, EmptyVesselSitsAtTheLowestCorner) {
    const VesselLayout v = drink_math::layoutVessel(kOrtho, kAspect, 0.f, 0.f);
    for (const float turn : {0.f, 30.f, 90.f, 150.f, 180.f, -60.f, 200.5f}) {
        const Ring ring = turned(v.ring(), turn);
        const Ring seq = drink_math::orderedCorners(ring);
        EXPECT_EQ(place(v, ring, 0.f).surface.y, seq[0].y) << turn;
    }
}

TEST(LiquidSurface, LevelNeighboursSkipTheMiddleBand) {
    // A square standing on a corner: both neighbours of the lowest corner at height 1, area 2.
    const Ring seq = {Vec3{0, 0, 0}, Vec3{1, 1, 0}, Vec3{-1, 1, 0}, Vec3{0, 2, 0}};
    struct Case {
        float space, level;
    };
    for (const Case c : {Case{0.f, 0.f}, Case{0.25f, 0.5f}, Case{1.f, 1.f}, Case{1.5f, 2.f - std::sqrt(0.5f)},
                         Case{1.75f, 1.5f}, Case{2.f, 2.f}}) {
        EXPECT_FLOAT_EQ(drink_math::surfacePosition(seq, c.space, 2.f).y, c.level) << c.space;
    }
    // An area that disagrees with the corners still leaves the surface inside the vessel.
    for (const float space : {1.f, 5.f, 10.f}) {
        const float y = drink_math::surfacePosition(seq, space, 10.f).y;
        EXPECT_GE(y, 0.f) << space;
        EXPECT_LE(y, 2.f) << space;
    }
}

TEST(Bandwidth, ZeroAtOrBelowTheRimOneAboveLinearBetween) {
    struct Case {
        float wy, rty, lty, bandwidth;
    };
    const Case cases[] = {
        {5.6f, 5.6f, 5.6f, 0.f},   // exactly at both rim corners
        {5.0f, 5.6f, 5.6f, 0.f},   // below both
        {5.7f, 5.6f, 5.6f, 1.f},   // above both
        {1.0f, 0.5f, 1.0f, 1.f},   // above the upper right corner, exactly at the upper left
        {1.0f, 1.0f, 0.5f, 1.f},   // mirrored
        {0.5f, 0.5f, 1.0f, 0.f},   // exactly at the lower rim corner
        {0.75f, 0.5f, 1.0f, 0.5f}, // halfway between the rim corners, either way round
        {0.75f, 1.0f, 0.5f, 0.5f},
        {0.6f, 0.5f, 1.5f, 0.1f},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(drink_math::bandwidth(c.wy, c.rty, c.lty), c.bandwidth) << c.wy << ' ' << c.rty << ' ' << c.lty;
    }
}

TEST(Bandwidth, UpsideDownAnyLiquidOverflows) {
    const VesselLayout v = drink_math::layoutVessel(kOrtho, kAspect, 0.f, 0.f);
    for (const float turn : {180.f, 180.0001f, 179.9999f}) {
        const Ring ring = turned(v.ring(), turn);
        for (const float space : {0.001f, 1.f, v.maxSpace * 0.5f, v.maxSpace}) {
            EXPECT_EQ(place(v, ring, space).bandwidth, 1.f) << turn << ' ' << space;
        }
    }
    EXPECT_EQ(place(v, turned(v.ring(), 180.f), 0.f).bandwidth, 0.f);
}

// ---- Tilt -------------------------------------------------------------------------------------------

TEST(TiltTarget, FollowsMeasuredGravityIgnoringZ) {
    struct Case {
        Vec3 reading;
        float target;
    };
    const Case cases[] = {
        {{0.f, -1.f, 0.3f}, 0.f},     // upright
        {{1.f, 0.f, 0.f}, -90.f},     // gravity towards +x
        {{-1.f, 0.f, 0.5f}, 90.f},
        {{0.f, 1.f, 0.f}, 180.f},     // upside down, x = 0
        {{-0.f, 1.f, 0.f}, 180.f},    // ... and x = -0
        {{-1e-6f, 1.f, 0.f}, 180.f},
        {{1e-6f, 1.f, 0.f}, -180.f},  // ... x > 0
        {{0.f, 0.f, -1.f}, 90.f},     // lying flat
        {{0.f, 0.f, 0.f}, 90.f},
        {{3e-6f, -4e-6f, 1.f}, 90.f}, // too small to have a direction
        {{0.f, -2.5f, 0.f}, 0.f},     // the reading's size does not matter
        {{3.f, -3.f, 0.f}, -45.f},
        {{-0.5f, -0.5f, 0.f}, 45.f},
        {{-0.5f, 0.866025f, 0.f}, 150.f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(drink_math::tiltTarget(c.reading), c.target, 1e-4f)
            << c.reading.x << ' ' << c.reading.y << ' ' << c.reading.z;
    }
}

TEST(SmoothAngle, TakesTheShorterWayAcrossZero) {
    float velocity = 0.f;
    EXPECT_NEAR(drink_math::smoothAngle(350.f, 10.f, velocity, 0.02f), 351.23f, 0.005f);
    EXPECT_NEAR(velocity, 107.25f, 0.005f);
    velocity = 0.f;
    EXPECT_NEAR(drink_math::smoothAngle(10.f, 350.f, velocity, 0.02f), 8.77f, 0.005f);
    EXPECT_NEAR(velocity, -107.25f, 0.005f);
}

TEST(SmoothAngle, FirstStepsFromRestTowardsAQuarterTurn) {
    const float angles[] = {5.54f, 17.21f, 30.37f, 42.76f, 53.46f};
    const float velocities[] = {482.63f, 647.02f, 650.56f, 581.44f, 487.18f};
    float current = 0.f, velocity = 0.f;
    for (int i = 0; i < 5; ++i) {
        current = drink_math::smoothAngle(current, 90.f, velocity, 0.02f);
        EXPECT_NEAR(current, angles[i], 0.005f) << i;
        EXPECT_NEAR(velocity, velocities[i], 0.005f) << i;
    }
}

TEST(SmoothAngle, SettlesOnTheNearestCopyOfTheTarget) {
    struct Case {
        float current, target, settled;
    };
    const Case cases[] = {
        {350.f, 10.f, 370.f}, {10.f, 350.f, -10.f}, {0.f, -90.f, -90.f}, {270.f, 90.f, 450.f},
        {0.f, 180.f, 180.f},  {0.f, -180.f, 180.f}, {90.f, 0.f, 0.f},    {0.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        float current = c.current, velocity = 0.f;
        for (int i = 0; i < 200; ++i) current = drink_math::smoothAngle(current, c.target, velocity, 0.02f);
        EXPECT_NEAR(current, c.settled, 1e-3f) << c.current << " -> " << c.target;
        EXPECT_NEAR(velocity, 0.f, 1e-2f) << c.current << " -> " << c.target;
    }
}

TEST(SmoothAngle, LandsOnTheGoalInsteadOfOvershooting) {
    float velocity = 1000.f;  // far too fast for a one-degree turn
    EXPECT_EQ(drink_math::smoothAngle(0.f, 1.f, velocity, 0.02f), 1.f);
    EXPECT_EQ(velocity, 0.f);
    velocity = -1000.f;
    EXPECT_EQ(drink_math::smoothAngle(0.f, -1.f, velocity, 0.02f), -1.f);
    EXPECT_EQ(velocity, 0.f);
}

// ---- Shake filter -----------------------------------------------------------------------------------

// The filter as the drink builds it (the defaults): from rest, each frame's reading moves the
// filtered value a sixtieth of the way, and the reading's departure from it is a shake from 2 g on.
TEST(ShakeFilter, DefaultsMoveASixtiethAndShakeFromTwoG) {
    const float f = drink_math::lowPassFilterFactor();
    const float threshold = drink_math::squaredShakeThreshold();
    const Vec3 rest{0.f, -1.f, 0.f};
    const float exact = 2.03389835f;  // departs exactly 2 g once the filter has taken its sixtieth
    const struct {
        float jolt;  // x of the reading, g
        float moved;  // x of the filtered value after the frame
        bool shaken;
    } cases[] = {
        {0.6f, 0.01f, false},
        {std::nextafter(exact, 0.f), std::nextafter(exact, 0.f) / 60.f, false},
        {exact, exact / 60.f, true},
        {3.f, 0.05f, true},
        {-3.f, -0.05f, true},
    };
    for (const auto& c : cases) {
        const drink_math::ShakeSample s = drink_math::shakeStep({c.jolt, -1.f, 0.f}, rest, f, threshold);
        EXPECT_NEAR(s.lowPassValue.x, c.moved, 1e-6f) << c.jolt;
        EXPECT_EQ(s.isShaked, c.shaken) << c.jolt << " g: departure " << s.deltaAcceleration.x;
    }
}

TEST(ShakeFilter, WeighsEachFrameOnceWhateverItsLength) {
    const float f = drink_math::lowPassFilterFactor();
    const Vec3 steady{0.f, 0.f, 1.f};
    Vec3 lp{0.f, 0.f, 0.f};
    const int checkpoints[] = {1, 60, 120};
    int frame = 0;
    for (const int until : checkpoints) {
        for (; frame < until; ++frame) lp = drink_math::shakeStep(steady, lp, f, 4.f).lowPassValue;
        EXPECT_NEAR(lp.z, 1.f - std::pow(59.f / 60.f, static_cast<float>(until)), 1e-5f) << until;
        EXPECT_EQ(lp.x, 0.f);
    }
    // The weight is held to 0..1.
    const Vec3 start{1.f, 2.f, 3.f};
    EXPECT_EQ(drink_math::shakeStep(steady, start, 5.f, 4.f).lowPassValue, steady);
    EXPECT_EQ(drink_math::shakeStep(steady, start, -1.f, 4.f).lowPassValue, start);
}

TEST(ShakeFilter, TwoGAwayFromTheFilteredValueIsAShake) {
    const float f = drink_math::lowPassFilterFactor();
    const float threshold = drink_math::squaredShakeThreshold();
    const Vec3 held{0.f, -1.f, 0.f};
    // A device held still from the first reading on is never shaken.
    EXPECT_FALSE(drink_math::shakeStep(held, held, f, threshold).isShaked);

    // This jolt leaves the reading exactly 2 g away from the freshly filtered value.
    const float jolt = 2.03389835f;
    const drink_math::ShakeSample exact = drink_math::shakeStep({jolt, -1.f, 0.f}, held, f, threshold);
    ASSERT_EQ(exact.deltaAcceleration, (Vec3{2.f, 0.f, 0.f}));
    EXPECT_EQ(exact.lowPassValue, (Vec3{jolt * f, -1.f, 0.f}));
    EXPECT_TRUE(exact.isShaked);

    const float under = std::nextafter(jolt, 0.f);
    EXPECT_FALSE(drink_math::shakeStep({under, -1.f, 0.f}, held, f, threshold).isShaked);
}

}  // namespace
