// The pictures of what the liquid does, played headless on a lager (fizzy, with a head): the stream
// runs exactly while the drink pours out and its drops leave the view back into the pool; a thing
// going in splashes and fizzes where it lands; a shake fizzes the drink up and it settles; the head
// builds on every pour and settles. A still juice neither fizzes nor grows a head.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// Upright for the first pour and its fizz to settle; a shake; an ice cube dropped in; tipped to
// 100° until the glass is empty; upright again and a shake, which pours it full.
const char* const kLager = R"([
  {"at": 12.0, "shake": true},
  {"at": 20.0, "tap": "f_button"}, {"at": 20.3, "tap": "ice"}, {"at": 20.6, "tap": "f_button"},
  {"at": 23.0, "accel": [0.9848078, 0.1736482, 0]},
  {"at": 29.0, "accel": [0, -1, 0]},
  {"at": 30.0, "shake": true}
])";

struct Window {
    double from, to;
};
bool in(const json& r, Window w) {
    const double t = r["t"].get<double>();
    return t >= w.from && t < w.to;
}

TEST(ParticlesFlow, StreamSplashFizzAndHeadFollowTheirCauses) {
    const std::string dir = freshDir("particles_lager");
    writeFile(dir + "/s.json", kLager);
    const AppRun run = runIn(dir, {"--scene", "Game", "--drink", "0", "--size", "270x480", "--scenario", dir + "/s.json",
                                   "--trace-every", "2", "--seconds", "33"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    int pouring = 0, streaming = 0, splashes = 0;
    double headAtFirstPour = 0.0, headAtRefill = 0.0;
    int bubblesAfterShake = 0, bubblesAfterDrop = 0;
    double lastPour = -1.0;
    bool pouredBefore = false;
    long returned = 0;
    for (const json& r : run.trace) {
        if (!r.contains("stream") || r["stream"].is_null()) continue;
        const json& s = r["stream"];
        const json& f = r["fizz"];
        const json& d = r["drink"];
        const double t = r["t"].get<double>();
        const int alive = s["alive"].get<int>();
        SCOPED_TRACE("t " + std::to_string(t));
        ASSERT_LE(alive, s["pool"].get<int>());
        ASSERT_LE(f["bubbles"].get<int>(), f["pool"].get<int>());
        EXPECT_EQ(s["expired"].get<long>(), 0) << "a particle outlived its time instead of leaving the view";
        returned = s["returned"].get<long>();
        const bool pours = d["bandwidth"].get<double>() > 0.0 && d["space"].get<double>() > 0.0;
        const int streamAlive = alive - s["splash"].get<int>();
        if (pours && pouredBefore) {
            ++pouring;
            streaming += streamAlive > 0;
        }
        // A second after the pour stops every piece of the stream has left the view.
        if (!pours && (lastPour < 0.0 || t - lastPour > 1.0)) EXPECT_EQ(streamAlive, 0) << "a stream with no pour";
        if (pours) lastPour = t;
        pouredBefore = pours;
        if (in(r, {20.0, 22.0})) splashes = std::max(splashes, s["splash"].get<int>());
        if (in(r, {2.0, 2.6})) headAtFirstPour = std::max(headAtFirstPour, f["head"].get<double>());
        if (in(r, {11.5, 12.0})) {
            EXPECT_EQ(f["head"].get<double>(), 0.0) << "the head has settled";
            EXPECT_EQ(f["bubbles"].get<int>(), 0) << "the first pour's fizz has settled";
        }
        if (in(r, {12.0, 13.0})) bubblesAfterShake = std::max(bubblesAfterShake, f["bubbles"].get<int>());
        if (in(r, {19.5, 20.0})) EXPECT_EQ(f["bubbles"].get<int>(), 0) << "the shake's fizz has settled";
        if (in(r, {20.3, 22.0})) bubblesAfterDrop = std::max(bubblesAfterDrop, f["bubbles"].get<int>());
        if (in(r, {28.0, 29.0})) EXPECT_TRUE(d["isEmpty"].get<bool>()) << "poured out";
        if (in(r, {31.0, 33.0})) headAtRefill = std::max(headAtRefill, f["head"].get<double>());
    }
    EXPECT_GT(pouring, 60) << "the drink never poured out";
    EXPECT_EQ(streaming, pouring) << "frames of the pour without a stream";
    EXPECT_GT(returned, 300) << "drops that left the view";
    EXPECT_GT(splashes, 3) << "the ice went in without a splash";
    EXPECT_GT(headAtFirstPour, 0.4) << "no head on the first pour";
    EXPECT_GT(headAtRefill, 0.3) << "no head on the refill";
    EXPECT_GT(bubblesAfterShake, 20) << "the shake did not fizz";
    EXPECT_GT(bubblesAfterDrop, 8) << "no fizz where the ice landed";
}

// Orange juice: still, with a meniscus. A shake and a pour make no bubbles and no head; its
// stream runs all the same.
TEST(ParticlesFlow, AStillJuiceNeitherFizzesNorFoams) {
    const std::string dir = freshDir("particles_juice");
    writeFile(dir + "/s.json", R"([{"at": 3.0, "shake": true}, {"at": 4.0, "accel": [0.9961947, -0.0871557, 0]}])");
    const AppRun run = runIn(dir, {"--scene", "Game", "--drink", "3", "--size", "270x480", "--scenario", dir + "/s.json",
                                   "--trace-every", "3", "--seconds", "6"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    int streamed = 0;
    for (const json& r : run.trace) {
        if (!r.contains("fizz") || r["fizz"].is_null()) continue;
        EXPECT_EQ(r["fizz"]["bubbles"].get<int>(), 0);
        EXPECT_EQ(r["fizz"]["head"].get<double>(), 0.0);
        streamed = std::max(streamed, r["stream"]["alive"].get<int>());
    }
    EXPECT_GT(streamed, 10);
}

}  // namespace
