// What the real app does with hostile surroundings: malformed data files, something that is not
// a file where the settings belong, an oversized scenario, an empty glass left for a long time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "scenarios/app_runner.h"

using namespace scenario_test;
namespace fs = std::filesystem;

namespace {

// A copy of the built data folder, for a test to break one file of.
std::string copyOfTheData(const std::string& dir) {
    // The copy goes in its own subfolder, so the built data that other tests use stays whole when
    // a file in it is overwritten.
    const std::string data = dir + "/game-data";
    fs::copy(std::string(QUAFFORA_TEST_BINARY_DIR) + "/data", data, fs::copy_options::recursive);
    return data;
}

TEST(Reliability, AMalformedDataFileStopsTheGameWithItsFileAndField) {
    struct Case {
        const char* file;
        std::string text;
        const char* field;
    };
    // Each text replaces the whole file. The rows cover a wrong container, a wrong type inside an
    // array element (named by its index, as in drinks[0].name), a null, cut-off JSON and a wrong
    // root.
    const Case cases[] = {
        {"catalogue.json", R"({"drinks": {"index": 0}})", "drinks must be an array"},
        {"catalogue.json", R"({"drinks": [{"index": 0, "name": 12}]})", "drinks[0].name must be a string"},
        {"catalogue.json", R"({"drinks": [{"index": 0, "surfaceHeight": null}]})", "drinks[0].surfaceHeight"},
        {"catalogue.json", "{\"drinks\": [", "not valid JSON"},
        {"config.json", R"({"privacyPolicyUrl": 5})", "privacyPolicyUrl must be a string"},
        {"config.json", R"({"storeWebLinks": ["https://x.example"]})", "storeWebLinks must be an object"},
        {"config.json", R"({"storeWebLinks": {"search": 1}})", "storeWebLinks.search must be a string"},
        {"config.json", "[]", "must be a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string dir = freshDir("data");
        const std::string data = copyOfTheData(dir);
        writeFile(data + "/" + c.file, c.text);
        setenv("QUAFFORA_DATA", data.c_str(), 1);
        // Both scenes start on the same broken copy, so the refusal can't depend on which screen
        // would use the field. The checks are EXPECTs, so a failure still reaches the second scene
        // and the unsetenv below.
        for (const char* scene : {"Start", "Game"}) {
            const AppRun run = runIn(dir, {"--seconds", "0.2", "--scene", scene});
            EXPECT_EQ(run.exitCode, 2) << run.stderrText;
            EXPECT_NE(run.stderrText.find(std::string(c.file) + ": "), std::string::npos) << run.stderrText;
            EXPECT_NE(run.stderrText.find(c.field), std::string::npos) << run.stderrText;
            // One newline in all of stderr means the error is a single line, with no second report
            // or trace after it.
            EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
        }
        unsetenv("QUAFFORA_DATA");
    }
}

TEST(Reliability, AFifoWhereTheSettingsBelongNeitherBlocksNorStopsTheGame) {
    const std::string dir = freshDir("fifo");
    fs::create_directory(dir + "/data");
    // Opening a FIFO for reading normally waits until a writer opens it, and here none does, so a
    // plain open of the settings would hang the run. The data folder is created first because
    // mkfifo doesn't make parents.
    ASSERT_EQ(mkfifo((dir + "/data/settings.db").c_str(), 0600), 0);
    const AppRun run = runIn(dir, {"--seconds", "0.5"});
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(traceLogContains(run, "is a FIFO")) << readFile(dir + "/t.jsonl");
    EXPECT_TRUE(traceLogContains(run, "kept in memory only"));
}

TEST(Reliability, AScenarioOverSixteenMegabytesIsRefused) {
    // The inner block closes the stream, which flushes the file to disk before the app reads it.
    const std::string dir = freshDir("big");
    {
        std::ofstream f(dir + "/s.json");
        f << "[";
        const std::string step = R"({"at": 0, "snapshot": "padding padding padding padding padding"},)";
        // The limit is 16 << 20 = 16777216 bytes and the target 17 << 20 = 17825792. Rounding down
        // to whole steps loses less than one step, so the file stays well over the limit.
        for (size_t n = 0; n < (17u << 20) / step.size(); ++n) f << step;
        // The last element has no trailing comma, which keeps the array valid JSON and leaves size
        // as the reason for refusal.
        f << R"({"at": 0, "quit": true}])";
    }
    const AppRun run = runIn(dir, {"--scenario", dir + "/s.json"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.stderrText.find("at most 16777216 bytes"), std::string::npos) << run.stderrText;
}

TEST(Reliability, AnEmptyGlassLogsItsLinesOnceNotEveryFrame) {
    // Tipped over from the start: the glass runs dry and then waits, empty, for a shake.
    const AppRun run = runFresh("empty", {"--scene", "Game", "--drink", "0", "--scenario",
                                          scenarioFile("reliability_empty_glass_waits"), "--fps", "30"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // Checking that the record exists and the glass is empty makes the count below meaningful: the
    // run did reach the waiting state.
    const auto waited = recordLabelled(run, "waited");
    ASSERT_TRUE(waited.is_object());
    ASSERT_TRUE(waited["drink"]["isEmpty"].get<bool>());
    // Counts over the whole run, adding 1 for each matching line. Zero would mean the state was
    // not logged at all, and more than one that it was logged again while waiting.
    size_t thingFalse = 0;
    for (const auto& r : run.trace)
        for (const auto& l : r["log"]) thingFalse += l == "thing false";
    EXPECT_EQ(thingFalse, 1u) << "one line for one stay in the empty state";
}

}  // namespace
