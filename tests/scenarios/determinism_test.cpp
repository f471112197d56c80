// The same game on every CPU: one scenario (buy, drop, float, throw, pour out with things, back to
// the start screen) ends in a pinned digest of the figures a player sees. The digest changes when
// a float result does, so a compiler, flag or CPU that rounds differently shows here;
// scripts/cross-test also compares the whole trace of this run between x86-64 and aarch64.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// The arguments scripts/cross-test passes as well, so both runs are one and the same.
const char* const kScenario = QUAFFORA_TEST_SOURCE_DIR "/tests/scenarios/data/same_on_every_cpu.json";

// What every record contributes: the clock, the scene and its loads, coins, sounds, the drink's
// surface and turn, and every thing's position; fields added later for other screens stay out.
json figures(const json& record) {
    json out = json::object();
    for (const char* key : {"label", "t", "frame", "scene", "scenes", "coins", "sounds", "drink", "things", "swipe",
                            "stack", "itemIndex"})
        if (record.contains(key)) out[key] = record[key];
    return out;
}

std::uint32_t fnv1a(const std::string& text, std::uint32_t h = 2166136261u) {
    for (unsigned char c : text) h = (h ^ c) * 16777619u;
    return h;
}

TEST(SameOnEveryCpu, ScenarioFiguresMatchThePinnedDigest) {
    const std::string dir = freshDir("cpu");
    const std::string trace = dir + "/t.jsonl";
    const AppRun run = runApp({"--size", "270x480", "--set-int", "Scores=40", "--trace-every", "15", "--data-dir",
                               dir + "/data", "--scenario", kScenario, "--trace", trace},
                              trace);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    // The run does what it says, so the digest pins a real game and not an early exit.
    const json bought = recordLabelled(run, "bought");
    ASSERT_TRUE(bought.is_object());
    EXPECT_EQ(bought["scene"], "Game");
    EXPECT_DOUBLE_EQ(bought["coins"].get<double>(), 20.0) << "the lime cost 20 of the 40";
    ASSERT_EQ(recordLabelled(run, "floating")["things"].size(), 3u);
    const json out = recordLabelled(run, "poured-out");
    EXPECT_TRUE(out["drink"]["isEmpty"].get<bool>());
    EXPECT_TRUE(out["things"].empty());
    EXPECT_DOUBLE_EQ(out["coins"].get<double>(), 25.0) << "three things and a glass emptied with things in it";
    EXPECT_EQ(recordLabelled(run, "back")["scene"], "Start");

    std::uint32_t h = 2166136261u;
    for (const json& r : run.trace) h = fnv1a(figures(r).dump() + "\n", h);
    EXPECT_EQ(h, 0xac8d550bu) << std::hex << "digest 0x" << h
                              << ": a float result changed (compiler, flags, libraries or the game itself); "
                                 "if the game changed on purpose, pin the new digest";
}

}  // namespace
