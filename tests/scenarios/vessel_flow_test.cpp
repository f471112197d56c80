// The glass as the vessel, played headless: a drink starts in its first unlocked glass whose walls
// are the picture's own; what is dropped in stays in the glass and pays only when it is tipped out;
// what lies in a glass left empty loses its value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// A small window at 30 frames a second: the same game at a quarter of the drawing cost. The view
// is 9:16 of orthographic size 5, as the pictures are drawn for.
const std::vector<std::string> kWindow{"--size", "270x480", "--fps", "30"};

json tiltBy(double deg) {
    const double r = deg * M_PI / 180.0;
    return json::array({std::sin(r), -std::cos(r), 0.0});
}

AppRun playFile(const std::string& tag, const std::string& file, std::vector<std::string> extra) {
    std::vector<std::string> args{"--scene", "Game", "--scenario", file};
    args.insert(args.end(), kWindow.begin(), kWindow.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return runFresh(tag, args);
}

// The same with steps built here (in loops).
AppRun play(const std::string& tag, const json& steps, std::vector<std::string> extra) {
    return playFile(tag, scenarioIn(freshDir(tag + "_steps"), steps.dump()), std::move(extra));
}

json artWall(const std::string& picture) {
    std::ifstream f(std::string(QUAFFORA_TEST_SOURCE_DIR) + "/data/glass_interiors.json");
    return json::parse(f)["glasses"][picture]["wall"];
}

// The vessel of an upright drink, from its corners in the trace: left, right, floor and rim.
struct Vessel {
    double left, right, floor, rim;
};

Vessel vesselOf(const json& record) {
    const json& c = record["drink"]["corners"];
    return {c[0][0].get<double>(), c[1][0].get<double>(), c[0][1].get<double>(), c[3][1].get<double>()};
}

// The walls in the trace run from the right rim round to the left one; between the rim corners,
// the art's wall laid over the vessel, which the glass picture frames.
void expectWallsOf(const json& record, const json& wall) {
    const json& pts = record["walls"]["points"];
    const Vessel v = vesselOf(record);
    ASSERT_GE(pts.size(), wall.size());
    const size_t first = pts.size() - wall.size() == 2 ? 1 : 0;  // a wall ending below the rim is carried up to it
    for (size_t i = 0; i < wall.size(); ++i) {
        const json& uv = wall[wall.size() - 1 - i];
        const json& p = pts[i + first];
        EXPECT_NEAR(p[0].get<double>(), v.left + uv[0].get<double>() * (v.right - v.left), 1e-3) << i;
        EXPECT_NEAR(p[1].get<double>(), v.rim - uv[1].get<double>() * (v.rim - v.floor), 1e-3) << i;
    }
    EXPECT_NEAR(pts.front()[1].get<double>(), v.rim, 1e-3) << "open at the vessel's rim";
    EXPECT_NEAR(pts.back()[1].get<double>(), v.rim, 1e-3);
}

TEST(VesselFlow, ADrinkStartsInItsFirstUnlockedGlassWhoseWallsAreThePictures) {
    struct Case {
        const char* why;
        std::vector<std::string> extra;
        const char* glass;
    };
    // Cola lists glasses 20, 0, 4...: 20 starts unlocked; while its entry says locked, 0 is next.
    // Red wine lists 7 (locked until bought) before 8.
    const Case cases[] = {
        {"the first listed", {"--drink", "2"}, "glass_20"},
        {"a locked first one is passed over", {"--drink", "2", "--set-string", "glass_20_itsglassCall=True"}, "glass_00"},
        {"a bought one counts as unlocked", {"--drink", "5", "--set-string", "glass_7_itsglassCall=False"}, "glass_07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const AppRun run = playFile("vessel_glass", scenarioFile("vessel_glass_panel_clear"), c.extra);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const json start = recordLabelled(run, "start");
        EXPECT_EQ(start["glass"], c.glass);
        EXPECT_EQ(start["walls"]["glass"], c.glass);
        expectWallsOf(start, artWall(c.glass));

        const json cleared = recordLabelled(run, "cleared");
        EXPECT_EQ(cleared["glass"], "none");
        EXPECT_EQ(cleared["walls"]["glass"], "none");
        expectWallsOf(cleared, json::array({{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    }
}

// Every live thing lies inside the vessel, which is the part of the screen the banner leaves (the
// drink upright, so the world is the vessel's frame).
void expectAllInView(const json& record) {
    const Vessel v = vesselOf(record);
    for (const json& t : record["things"]) {
        EXPECT_GE(t["position"][0].get<double>(), v.left) << t.dump();
        EXPECT_LE(t["position"][0].get<double>(), v.right) << t.dump();
        EXPECT_GE(t["position"][1].get<double>(), v.floor) << t.dump();
        EXPECT_LE(t["position"][1].get<double>(), v.rim) << t.dump();
    }
}

std::vector<double> values(const json& record) {
    std::vector<double> v;
    for (const json& t : record["things"]) v.push_back(t["value"].get<double>());
    return v;
}

TEST(VesselFlow, ThingsStayInTheGlassAndPayOnlyWhenTippedOut) {
    json steps = json::array();
    auto at = [&](double t, json step) {
        step["at"] = t;
        steps.push_back(std::move(step));
    };
    // A pour fills to 0.8; turned by 70 degrees the glass drinks down to where the surface meets
    // the rim there, 0.3.
    at(2.8, {{"accel", tiltBy(70)}});
    at(8.0, {{"accel", {0, -1, 0}}});
    at(8.5, {{"snapshot", "fill"}});
    // A hundred free ice cubes, upright: the stack takes eleven (the drop limit), the rest are refused.
    at(8.6, {{"tap", "f_button"}});
    for (int i = 0; i < 100; ++i) at(9.0 + i * 0.05, {{"tap", "ice"}});
    at(14.2, {{"tap", "f_button"}});
    at(16.5, {{"snapshot", "held"}});
    at(16.6, {{"accel", {0, 1, 0}}});  // upside down: over the rim with the drink
    at(20.5, {{"snapshot", "out"}});
    // A new pour down to 0.3, eleven more cubes; then the drink is drunk off sideways, so the
    // cubes stay behind in an empty glass.
    at(20.6, {{"accel", {0, -1, 0}}});
    at(21.2, {{"shake", true}});
    at(24.2, {{"accel", tiltBy(70)}});
    at(29.4, {{"accel", {0, -1, 0}}});
    at(29.7, {{"tap", "f_button"}});
    for (int i = 0; i < 11; ++i) at(30.0 + i * 0.1, {{"tap", "ice"}});
    at(31.4, {{"tap", "f_button"}});
    at(34.0, {{"snapshot", "settled"}});
    // Turned on its side and back as a hand turns a glass, a step of 15 degrees every 0.2 s: turned
    // back at once, the glass would fling what lies at its rim.
    for (int k = 1; k <= 6; ++k) at(34.0 + k * 0.2, {{"accel", tiltBy(15.0 * k)}});
    for (int k = 5; k >= 0; --k) at(38.0 - k * 0.2, {{"accel", tiltBy(15.0 * k)}});
    at(42.5, {{"snapshot", "worthless"}});
    at(42.6, {{"accel", {0, 1, 0}}});
    at(46.5, {{"snapshot", "gone"}});
    const AppRun run = play("vessel_drops", steps, {"--drink", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const json fill = recordLabelled(run, "fill");
    EXPECT_NEAR(fill["drink"]["relativeSpace"].get<double>(), 0.3, 0.02);
    EXPECT_EQ(fill["glass"], "glass_00");

    const json held = recordLabelled(run, "held");
    EXPECT_DOUBLE_EQ(held["coins"].get<double>(), 0.0) << "nothing pays while the glass stands";
    EXPECT_EQ(held["things"].size(), 11u);
    EXPECT_EQ(held["stack"], 11);
    expectAllInView(held);
    // Eleven cubes are three layers on a surface four cubes wide: the top one floats at the surface.
    double top = -1e9;
    for (const json& t : held["things"]) top = std::max(top, t["position"][1].get<double>());
    EXPECT_NEAR(top, held["drink"]["waterline"][1].get<double>(), 1.0) << "the cubes float";

    // Eleven cubes at a coin each, and a coin (not three) for a glass emptied with things in it.
    const json out = recordLabelled(run, "out");
    EXPECT_TRUE(out["things"].empty());
    EXPECT_EQ(out["stack"], 0);
    EXPECT_DOUBLE_EQ(out["coins"].get<double>(), 11.0 + 1.0);

    const json settled = recordLabelled(run, "settled");
    EXPECT_EQ(settled["things"].size(), 11u);
    EXPECT_DOUBLE_EQ(settled["coins"].get<double>(), 12.0);

    // Empty for more than four seconds: the cubes lie on the floor, in view, worth nothing.
    const json worthless = recordLabelled(run, "worthless");
    EXPECT_TRUE(worthless["drink"]["isEmpty"].get<bool>());
    EXPECT_TRUE(worthless["hint"]["shown"].get<bool>());
    EXPECT_EQ(worthless["things"].size(), 11u) << "nothing left with the drink";
    expectAllInView(worthless);
    for (double v : values(worthless)) EXPECT_DOUBLE_EQ(v, 0.0);
    EXPECT_DOUBLE_EQ(worthless["coins"].get<double>(), 13.0) << "the emptied glass paid its one coin";

    const json gone = recordLabelled(run, "gone");
    EXPECT_TRUE(gone["things"].empty());
    EXPECT_DOUBLE_EQ(gone["coins"].get<double>(), 13.0) << "worthless cubes tipped out pay nothing";
}

}  // namespace
