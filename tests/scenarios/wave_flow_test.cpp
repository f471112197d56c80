// Waves on the drink's surface, played headless: the liquid under the waving surface is the
// liquid the level surface holds at every frame, a jolt settles, and a drink that never moved
// has no wave at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

struct P {
    double x, y;
};

double areaOf(const std::vector<P>& poly) {
    double a = 0.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& p = poly[i];
        const P& q = poly[(i + 1) % poly.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) * 0.5;
}

// The convex polygon cut to y <= level.
std::vector<P> below(const std::vector<P>& poly, double level) {
    std::vector<P> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& p = poly[i];
        const P& q = poly[(i + 1) % poly.size()];
        if (p.y <= level) out.push_back(p);
        if ((p.y - level) * (q.y - level) < 0.0)
            out.push_back({p.x + (q.x - p.x) * (level - p.y) / (q.y - p.y), level});
    }
    return out;
}

// The lowest and highest y of the convex polygon at x.
bool spanAt(const std::vector<P>& poly, double x, double& y0, double& y1) {
    bool any = false;
    for (size_t i = 0; i < poly.size(); ++i) {
        const P& p = poly[i];
        const P& q = poly[(i + 1) % poly.size()];
        if ((p.x - x) * (q.x - x) > 0.0 || p.x == q.x) continue;
        const double y = p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
        y0 = any ? std::min(y0, y) : y;
        y1 = any ? std::max(y1, y) : y;
        any = true;
    }
    return any;
}

// Tilted, with things dropped in and thrown, poured out and shaken: the area under the surface as
// drawn (the level one plus the wave, joined column to column as the liquid view draws it) is the
// drink's space at every frame, and the wave never leaves the vessel.
TEST(WaveFlow, TheLiquidUnderTheWavingSurfaceIsTheDrinksAtEveryFrame) {
    const AppRun run = runFresh("wave_area", {"--size", "270x480", "--set-int", "Scores=40", "--trace-every", "1",
                                              "--scenario", QUAFFORA_TEST_SOURCE_DIR "/tests/scenarios/data/same_on_every_cpu.json"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    int checked = 0, waving = 0;
    double mostAmplitude = 0.0;
    for (const json& r : run.trace) {
        if (!r.contains("wave") || r["wave"].is_null() || !r["drink"].is_object()) continue;
        const json& d = r["drink"];
        const json& w = r["wave"];
        std::vector<P> vessel;
        for (const json& c : d["corners"]) vessel.push_back({c[0].get<double>(), c[1].get<double>()});
        ASSERT_EQ(vessel.size(), 4u);
        const double viewArea = d["maxSpace"].get<double>();
        const double lx = d["waterline"][0].get<double>(), ly = d["waterline"][1].get<double>();
        const double l = w["surface"][0].get<double>(), rr = w["surface"][1].get<double>();
        const json& hs = w["heights"];
        const size_t n = hs.size() - 1;
        double waveArea = 0.0;
        for (size_t j = 0; j <= n; ++j) {
            const double h = hs[j].get<double>();
            waveArea += (j == 0 || j == n ? 0.5 : 1.0) * h * (rr - l) / static_cast<double>(n);
            mostAmplitude = std::max(mostAmplitude, std::fabs(h));
            if (h == 0.0) continue;
            double y0 = 0.0, y1 = 0.0;
            const double x = lx + l + (rr - l) * static_cast<double>(j) / static_cast<double>(n);
            ASSERT_TRUE(spanAt(vessel, x, y0, y1)) << "frame " << r["frame"];
            EXPECT_GE(ly + h, y0 - 1e-5) << "below the floor at frame " << r["frame"];
            EXPECT_LE(ly + h, y1 + 1e-5) << "over the rim at frame " << r["frame"];
        }
        const double drawn = areaOf(below(vessel, ly)) + waveArea;
        const double space = d["space"].get<double>();
        if (space <= 0.0 || d["relativeSpace"].get<double>() >= 1.0) continue;
        EXPECT_NEAR(drawn, space, 1e-6 * viewArea) << "frame " << r["frame"] << ", wave " << waveArea;
        ++checked;
        waving += w["energy"].get<double>() > 0.0;
    }
    EXPECT_GT(checked, 500);
    EXPECT_GT(waving, 100) << "the tilts, drops, throw and shake made no wave";
    EXPECT_GT(mostAmplitude, 0.1) << "a wave too small to see";
}

// A 30° jolt sets the surface waving; two seconds later less than 1% of its energy is left.
// Without a jolt the surface stays level: every height exactly 0 at every frame.
TEST(WaveFlow, AJoltSettlesWithinTwoSecondsAndAStillDrinkHasNoWave) {
    const std::string dir = freshDir("wave_jolt");
    writeFile(dir + "/jolt.json", R"([{"at": 3.0, "accel": [-0.5, -0.8660254, 0]}])");
    const AppRun jolt = runIn(dir, {"--scene", "Game", "--drink", "3", "--scenario", dir + "/jolt.json",
                                    "--trace-every", "1", "--frames", "330"});
    ASSERT_EQ(jolt.exitCode, 0) << jolt.stderrText;
    double peak = 0.0, peakT = 0.0, before = 0.0;
    for (const json& r : jolt.trace) {
        if (!r.contains("wave") || r["wave"].is_null()) continue;
        const double e = r["wave"]["energy"].get<double>(), t = r["t"].get<double>();
        if (t < 3.0) before = std::max(before, e);
        if (e > peak) peak = e, peakT = t;
    }
    EXPECT_EQ(before, 0.0) << "a drink that never moved waved";
    // The jolt's wave sloshes once, however many frames it stays strong; the still drink never.
    int sloshes = 0, sloshesBefore = 0;
    bool was = false;
    for (const json& r : jolt.trace) {
        bool now = false;
        for (const json& a : r["sound"]["audible"]) now = now || a == "slosh";
        if (now && !was) ++(r["t"].get<double>() < 3.0 ? sloshesBefore : sloshes);
        was = now;
    }
    EXPECT_EQ(sloshesBefore, 0);
    EXPECT_EQ(sloshes, 1) << "the slosh started again and again, or never";
    ASSERT_GT(peak, 0.0) << "the jolt made no wave";
    EXPECT_LT(peakT, 3.5);
    for (const json& r : jolt.trace) {
        if (!r.contains("wave") || r["wave"].is_null() || r["t"].get<double>() < 5.0) continue;
        EXPECT_LT(r["wave"]["energy"].get<double>(), 0.01 * peak) << "at t " << r["t"];
    }
}

}  // namespace
