// The same game on every CPU: one scenario (buy, drop, float, throw, pour out with things, back to
// the start screen) gives exactly the pinned figures a player sees, record by record
// (data/same_on_every_cpu.figures.jsonl). They change when a float result does, so a compiler, flag
// or CPU that rounds differently shows here, named by the first record and field that differ;
// scripts/cross-test also compares the whole trace of this run between x86-64 and aarch64.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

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

const char* const kPinned = QUAFFORA_TEST_SOURCE_DIR "/tests/scenarios/data/same_on_every_cpu.figures.jsonl";

TEST(SameOnEveryCpu, ScenarioFiguresMatchThePinnedOnes) {
    const AppRun run =
        runFresh("cpu", {"--size", "270x480", "--set-int", "Scores=40", "--trace-every", "15", "--scenario", kScenario});
    const std::string& dir = run.dir;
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

    // The run's figures beside the pinned ones; written out for a game changed on purpose.
    std::vector<json> pinned;
    {
        std::ifstream in(kPinned);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) pinned.push_back(json::parse(line));
    }
    std::string figuresText;
    for (const json& r : run.trace) figuresText += figures(r).dump() + "\n";
    writeFile(dir + "/figures.jsonl", figuresText);
    const std::string repin = std::string("; if the game changed on purpose, pin the new figures: cp ") + dir +
                              "/figures.jsonl " + kPinned;
    ASSERT_FALSE(pinned.empty()) << kPinned << " holds no figures" << repin;
    for (std::size_t i = 0; i < run.trace.size() && i < pinned.size(); ++i) {
        const std::string d = firstDifference(pinned[i], figures(run.trace[i]));
        ASSERT_EQ(d, "") << "record " << i + 1 << " (t " << run.trace[i].value("t", json()).dump() << ", label "
                         << run.trace[i].value("label", json()).dump()
                         << ") differs first at " << d
                         << ": a float result changed (compiler, flags, libraries or the game itself)" << repin;
    }
    EXPECT_EQ(run.trace.size(), pinned.size()) << "records" << repin;
}

}  // namespace
