// Every glass picture against the drink's view: its inside wall (as the art tools measured it into
// data/glass_interiors.json, the file the game makes its walls from) must frame the view so that
// the surface the drink computes is always seen inside the glass, and the drink starts to pour
// about when the surface leaves the picture over the rim.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/drink/drink_math.h"
#include "scenes/glass_interiors.h"

namespace {

using eng::Vec2;
using eng::Vec3;

// The phone in portrait that the pictures are drawn for: a 9:16 view of orthographic size 5.
constexpr float kOrtho = 5.f;
constexpr float kAspect = 9.f / 16.f;
constexpr float kHalfWidth = kOrtho * kAspect;

std::string readSource(const std::string& relative) {
    std::ifstream f(std::string(QUAFFORA_TEST_SOURCE_DIR) + "/" + relative);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

const VesselWalls::Outlines& interiors() {
    static const VesselWalls::Outlines all =
        scenes::parseGlassInteriors(readSource("data/glass_interiors.json"), "glass_interiors.json");
    return all;
}

// A wall point in the drink's frame, as the game lays the walls out: the picture frames the
// vessel, which reaches kVesselMargin beyond the view on every side.
Vec2 toView(Vec2 uv) {
    return {(uv.x - 0.5f) * 2.f * (kHalfWidth + drink_math::kVesselMargin),
            (0.5f - uv.y) * 2.f * (kOrtho + drink_math::kVesselMargin)};
}

// The world as the drink sees it turned by `deg`: the vessel's corners and the surface height at fill f.
struct Turned {
    std::array<Vec3, 4> ring;
    float surfaceY;
};

Turned turn(float deg, float fill) {
    const drink_math::VesselLayout v = drink_math::layoutVessel(kOrtho, kAspect, 0.f, 0.f);
    Turned t;
    const auto ring = v.ring();
    for (size_t i = 0; i < 4; ++i) {
        const Vec2 p = eng::rotateDeg(ring[i].xy(), deg);
        t.ring[i] = {p.x, p.y, 0.f};
    }
    t.surfaceY = drink_math::surfacePosition(drink_math::orderedCorners(t.ring), fill * v.maxSpace, v.maxSpace).y;
    return t;
}

// Length of the level surface (world y = surfaceY with the drink turned by deg) inside the
// glass's interior, the wall closed across the top edge of the view.
float visibleSurface(const std::vector<Vec2>& wall, float deg, float surfaceY) {
    std::vector<Vec2> poly;
    for (Vec2 uv : wall) poly.push_back(toView(uv));
    const float c = std::cos(deg * eng::kDegToRad), s = std::sin(deg * eng::kDegToRad);
    std::vector<float> along;
    for (size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float fa = a.x * s + a.y * c - surfaceY, fb = b.x * s + b.y * c - surfaceY;
        if ((fa < 0.f) == (fb < 0.f)) continue;
        const float k = fa / (fa - fb);
        const Vec2 p = a + (b - a) * k;
        along.push_back(p.x * c - p.y * s);
    }
    std::sort(along.begin(), along.end());
    float len = 0.f;
    for (size_t i = 0; i + 1 < along.size(); i += 2) len += along[i + 1] - along[i];
    return len;
}

// The least turn (tenths of a degree, counter-clockwise) at which fill f pours, and at which its
// surface rises past the picture's lower rim corner, so that the picture shows it running out.
struct Onsets {
    float pour = -1.f;
    float leave = -1.f;
};

Onsets onsets(const std::vector<Vec2>& wall, float fill) {
    Onsets o;
    const Vec2 rimLeft = toView(wall.front());
    for (int tenth = 0; tenth <= 1800 && (o.pour < 0.f || o.leave < 0.f); ++tenth) {
        const float deg = static_cast<float>(tenth) / 10.f;
        const Turned t = turn(deg, fill);
        if (o.pour < 0.f && drink_math::bandwidth(t.surfaceY, t.ring[2].y, t.ring[3].y) > 0.f) o.pour = deg;
        // Turned counter-clockwise, the left rim corner is the lower one.
        if (o.leave < 0.f && t.surfaceY > eng::rotateDeg(rimLeft, deg).y) o.leave = deg;
    }
    return o;
}

TEST(GlassInterior, EveryGlassPictureHasItsInsideWall) {
    // The catalogue names the pictures; each must come with the wall the game builds from it.
    const std::string catalogue = readSource("data/catalogue.json");
    for (int n = 0; n <= 22; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "glass_%02d", n);
        ASSERT_NE(catalogue.find(std::string("\"picture\": \"") + name + "\""), std::string::npos) << name;
        EXPECT_EQ(interiors().count(name), 1u) << name << " has no inside wall";
    }
}

TEST(GlassInterior, TheInsideOfEveryGlassIsTheView) {
    for (const auto& [name, wall] : interiors()) {
        SCOPED_TRACE(name);
        ASSERT_GE(wall.size(), 3u);
        // The rim lies on the top edge, at the view's corners.
        EXPECT_NEAR(wall.front().y, 0.f, 0.002f);
        EXPECT_NEAR(wall.back().y, 0.f, 0.002f);
        EXPECT_LT(wall.front().x, 0.03f) << "left rim corner too far in";
        EXPECT_GT(wall.back().x, 0.97f) << "right rim corner too far in";
        // The floor touches the bottom edge, so what lies on it is in view, and nothing of the
        // wall is outside the frame's width.
        float lowest = 0.f;
        for (Vec2 p : wall) {
            lowest = std::max(lowest, p.y);
            EXPECT_GE(p.x, -0.001f);
            EXPECT_LE(p.x, 1.001f);
        }
        EXPECT_GT(lowest, 0.995f);
        EXPECT_LT(lowest, 1.01f);
    }
}

TEST(GlassInterior, TheSurfaceIsSeenInsideEveryGlass) {
    // Upright and turned either way, from a full glass down to a last drop: a stretch of the surface
    // at least a fifth of a unit long (a tenth of an inch on a phone) lies inside the picture's glass.
    constexpr float kMinSeen = 0.2f;
    for (const auto& [name, wall] : interiors()) {
        for (float fill : {0.8f, 0.5f, 0.2f, 0.08f}) {
            for (float deg : {0.f, 30.f, -30.f, 60.f, -60.f}) {
                const float seen = visibleSurface(wall, deg, turn(deg, fill).surfaceY);
                EXPECT_GT(seen, kMinSeen) << name << " at fill " << fill << ", turned " << deg;
            }
        }
    }
}

TEST(GlassInterior, PouringStartsWhereTheSurfaceLeavesThePicture) {
    for (const auto& [name, wall] : interiors()) {
        for (float fill : {0.8f, 0.5f}) {
            const Onsets o = onsets(wall, fill);
            ASSERT_GE(o.pour, 0.f);
            ASSERT_GE(o.leave, 0.f);
            EXPECT_LE(std::fabs(o.pour - o.leave), 1.f)
                << name << " at fill " << fill << ": pours from " << o.pour << " degrees, the picture shows "
                << "the surface at the rim from " << o.leave;
        }
    }
}

TEST(GlassInterior, ABrokenEntryIsLeftOutWithALine) {
    const auto parsed = scenes::parseGlassInteriors(
        R"({"glasses": {"good": {"wall": [[0, 0], [0.5, 1], [1, 0]]}, "short": {"wall": [[0, 0]]},
            "far": {"wall": [[0, 0], [3, 1]]}, "text": {"wall": [["a", 0], [1, 0]]}}})",
        "test");
    EXPECT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed.count("good"), 1u);
    EXPECT_TRUE(scenes::parseGlassInteriors("not json", "test").empty());
}

}  // namespace
