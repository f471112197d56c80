// Pictures on demand, played headless through the menus into a drink and out again: a screen decodes
// only the pictures it shows, a glass chosen in the shop is decoded when it is picked, and a
// scene's pictures are given back when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

bool has(const json& pictures, const std::string& name) {
    return std::find(pictures.begin(), pictures.end(), name) != pictures.end();
}

int countStarting(const json& pictures, const std::string& prefix) {
    return static_cast<int>(std::count_if(pictures.begin(), pictures.end(), [&](const json& p) {
        return p.get<std::string>().rfind(prefix, 0) == 0;
    }));
}

TEST(Pictures, EachScreenHoldsOnlyWhatItShows) {
    const std::string dir = freshDir("pictures");
    const json steps = json::array({
        {{"at", 0.1}, {"snapshot", "start"}},
        {{"at", 0.2}, {"tap", "playButton"}},
        {{"at", 0.5}, {"snapshot", "select"}},
        {{"at", 0.6}, {"tap", "Drink_02"}},
        {{"at", 0.9}, {"snapshot", "game"}},
        {{"at", 1.0}, {"tap", "g_butoon"}},
        {{"at", 1.3}, {"tap", "glass_0"}},
        {{"at", 1.5}, {"snapshot", "changed"}},
        {{"at", 1.6}, {"key", "Escape"}},  // closes the glass panel
        {{"at", 1.7}, {"key", "Escape"}},  // and leaves the drink
        {{"at", 1.9}, {"snapshot", "back"}},
    });
    const AppRun run = runIn(dir, {"--scenario", scenarioIn(dir, steps.dump()), "--size", "270x480"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    struct Expect {
        const char* label;
        const char* scene;
        const char* background;  // the one background decoded
        int glassPictures;       // glass_NN pictures decoded
        bool glassIcons;         // the glass panel's icons decoded
    };
    const Expect table[] = {
        {"start", "Start", "bg_start", 0, false},
        {"select", "Select", "bg_select", 0, false},
        {"game", "Game", "bg_game", 1, false},
        {"changed", "Game", "bg_game", 2, true},  // the first glass stays until the scene ends
        {"back", "Start", "bg_start", 0, false},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(e.label);
        const json r = recordLabelled(run, e.label);
        ASSERT_FALSE(r.is_null());
        EXPECT_EQ(r["scene"], e.scene);
        const json& pictures = r["pictures"];
        EXPECT_EQ(countStarting(pictures, "bg_"), 1) << pictures.dump();
        EXPECT_TRUE(has(pictures, e.background)) << pictures.dump();
        EXPECT_EQ(countStarting(pictures, "glass_"), e.glassPictures) << pictures.dump();
        EXPECT_EQ(countStarting(pictures, "glassicon_") > 0, e.glassIcons) << pictures.dump();
    }
    EXPECT_TRUE(has(recordLabelled(run, "game")["pictures"], recordLabelled(run, "game")["glass"].get<std::string>()));
    const json changed = recordLabelled(run, "changed");
    EXPECT_EQ(changed["glass"], "glass_00");
    EXPECT_TRUE(has(changed["pictures"], "glass_00"));
}

}  // namespace
