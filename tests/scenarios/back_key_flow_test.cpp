// The back key on every screen: it closes the top-most dialog or panel first (the licence panel,
// the offer dialog, a shop panel, the camera question, a full-screen ad that can be closed), and
// only with nothing open does the screen's own back action run. No dialog outlives its screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

bool hasButtonEndingWith(const json& rec, const std::string& suffix) {
    for (const json& b : rec["buttons"]) {
        const std::string p = b.get<std::string>();
        if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) return true;
    }
    return false;
}


// What is open over the screen in a trace record, top-most first, joined with ",".
std::string openOver(const json& rec) {
    std::vector<std::string> open;
    if (get(rec, {"ads", "interstitial", "showing"}) == true) open.push_back("ad");
    if (get(rec, {"camera", "asking"}) == true) open.push_back("question");
    if (hasButtonEndingWith(rec, "popupLicensBody/Sheet/closeButton")) open.push_back("licence");
    if (get(rec, {"dialog", "open"}) == true) open.push_back("dialog");
    if (get(rec, {"panel"}).is_string() && get(rec, {"panel"}) != "all_close") open.push_back("panel");
    std::string s;
    for (const std::string& o : open) s += (s.empty() ? "" : ",") + o;
    return s;
}

struct Step {
    std::string scene;  // "" : the run has ended (the back key on the start screen quits)
    std::string open;
};

struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> taps;  // in order, 0.3 s apart from 0.3 s on
    double firstBack;               // when the first back key goes down
    Step before;                    // what the screen shows just before it
    std::vector<Step> afterEach;    // after each back key, 0.4 s apart
};

TEST(BackKeyFlow, ClosesTheTopMostDialogOrPanelFirstOnEveryScreen) {
    const Case cases[] = {
        {"start-licence", {}, {"LicensButton"}, 1.0, {"Start", "licence"}, {{"Start", ""}, {"", ""}}},
        {"game-offer", {"--scene", "Game"}, {"CoinsButton"}, 1.0, {"Game", "dialog"},
         {{"Game", ""}, {"Start", ""}}},
        {"game-offer-over-panel", {"--scene", "Game"}, {"f_button", "CoinsButton"}, 1.2, {"Game", "dialog,panel"},
         {{"Game", "panel"}, {"Game", ""}, {"Start", ""}}},
        {"game-glass-panel", {"--scene", "Game"}, {"g_butoon"}, 1.0, {"Game", "panel"}, {{"Game", ""}, {"Start", ""}}},
        {"select-offer", {"--scene", "Select"}, {"Drink_01"}, 1.0, {"Select", "dialog"},
         {{"Select", ""}, {"Start", ""}}},
        {"camera-question", {"--scene", "Game", "--drink", "2"}, {"CamSwitch"}, 1.0, {"Game", "question"},
         {{"Game", ""}, {"Start", ""}}},
        // The second scene change shows the interstitial over the game; once it can be closed the
        // back key closes it and the game stays.
        {"interstitial", {"--ads", "fill=1,latency=0,closeAfter=0.5"}, {"playButton", "Drink_02"}, 1.8,
         {"Game", "ad"}, {{"Game", ""}, {"Start", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = freshDir(std::string("back-") + c.name);
        json steps = json::array();
        double t = 0.3;
        for (const std::string& tap : c.taps) {
            steps.push_back({{"at", t}, {"tap", tap}});
            t += 0.3;
        }
        steps.push_back({{"at", c.firstBack - 0.05}, {"snapshot", "before"}});
        for (size_t i = 0; i < c.afterEach.size(); ++i) {
            const double at = c.firstBack + 0.4 * static_cast<double>(i);
            steps.push_back({{"at", at}, {"key", "Escape"}});
            steps.push_back({{"at", at + 0.2}, {"snapshot", "after" + std::to_string(i)}});
        }
        std::vector<std::string> args{"--scenario", scenarioIn(dir, steps.dump()), "--seconds", "6"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const AppRun run = runIn(dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;

        const json before = recordLabelled(run, "before");
        ASSERT_TRUE(before.is_object());
        EXPECT_EQ(before["scene"], c.before.scene);
        EXPECT_EQ(openOver(before), c.before.open);
        for (size_t i = 0; i < c.afterEach.size(); ++i) {
            SCOPED_TRACE("after back key " + std::to_string(i + 1));
            const json rec = recordLabelled(run, "after" + std::to_string(i));
            if (c.afterEach[i].scene.empty()) {
                EXPECT_TRUE(rec.is_null()) << "the back key on the start screen ends the run";
                EXPECT_LT(run.trace.back()["t"].get<double>(), 6.0);
                continue;
            }
            ASSERT_TRUE(rec.is_object());
            EXPECT_EQ(rec["scene"], c.afterEach[i].scene);
            EXPECT_EQ(openOver(rec), c.afterEach[i].open);
        }
    }
}

// Left by the back key with an offer open, the game takes the offer with it: on the start screen
// no confirm button is left, and the offer opened in the next game is a working one (its confirm
// asks for the video, which this run's ad service cannot fill, so the player is told).
TEST(BackKeyFlow, AnOfferNeverOutlivesItsScreen) {
    const std::string dir = freshDir("back-offer-scene");
    const json steps = json::array({
        {{"at", 0.3}, {"tap", "CoinsButton"}},
        {{"at", 0.6}, {"key", "Escape"}},
        {{"at", 0.8}, {"key", "Escape"}},
        {{"at", 1.0}, {"snapshot", "start"}},
        {{"at", 1.1}, {"tap", "playButton"}},
        {{"at", 1.4}, {"tap", "Drink_00"}},
        {{"at", 1.7}, {"tap", "CoinsButton"}},
        {{"at", 1.9}, {"tap", "do_"}},
        {{"at", 2.0}, {"snapshot", "confirmed"}},
    });
    const AppRun run = runIn(dir, {"--scene", "Game", "--scenario", scenarioIn(dir, steps.dump()), "--seconds", "2.2",
                                   "--ads", "fill=0"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json start = recordLabelled(run, "start");
    EXPECT_EQ(start["scene"], "Start");
    EXPECT_EQ(openOver(start), "");
    EXPECT_FALSE(hasButtonEndingWith(start, "do_")) << "no confirm button is left to press on the start screen";
    const json confirmed = recordLabelled(run, "confirmed");
    EXPECT_EQ(confirmed["scene"], "Game");
    EXPECT_EQ(openOver(confirmed), "");
    EXPECT_FALSE(confirmed["toast"].is_null()) << "the confirm acted: the unfilled video is reported";
}

}  // namespace
