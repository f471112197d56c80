// Advertising played headless, as a player meets it: the coins video watched, skipped or not to be
// had, a drink unlocked by a video and still open after a restart, interstitials paced by the scene
// changes, ads turned off, and the toast bridge with and without its native class.
#include <gtest/gtest.h>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

const char* const kErrAdsEn = "Failed to load the video. Check internet connection";
const char* const kErrAdsRu = "Ошибка при загрузке видео. Проверьте интернет соединение";
const char* const kSkipped = "Ad skipped. Son, I am dissapointed in you";

// Plays a scenario file in a small window at 30 frames a second: the same game at a quarter of the
// drawing cost.
AppRun playFile(const std::string& dir, const std::string& file, std::vector<std::string> extra) {
    extra.insert(extra.begin(), {"--size", "270x480", "--fps", "30"});
    extra.insert(extra.end(), {"--scenario", file});
    return runIn(dir, extra);
}

// Plays scenario text written for this run (a table's case, or a screenshot into the run's folder).
AppRun play(const std::string& dir, const std::string& scenario, std::vector<std::string> extra) {
    return playFile(dir, scenarioIn(dir, scenario), std::move(extra));
}

// Every native call of the run, in order, as [method, args].
json nativeCalls(const AppRun& run) {
    json all = json::array();
    for (const json& r : run.trace)
        for (const json& c : r["native"]) all.push_back(json::array({c["method"], c["args"]}));
    return all;
}

int count(const json& list, const json& value) { return static_cast<int>(std::count(list.begin(), list.end(), value)); }

json allSounds(const AppRun& run) {
    json all = json::array();
    for (const json& r : run.trace)
        for (const json& s : r["sounds"]) all.push_back(s);
    return all;
}

TEST(AdsFlow, CoinsVideoWatchedSkippedFailedOrNotToBeHad) {
    // In the game with 120 coins: the coins button, confirm, then the video's own controls.
    struct Case {
        const char* name;
        std::vector<std::string> extra;
        const char* control;  // tapped at 7.2 s (the video ends 5 s after the confirm at 1.7 s)
        double coins;
        const char* toast;    // on screen right after the confirm (a failed playback: the next frame)
    };
    const Case cases[] = {
        {"watched", {}, "AdClose", 170, nullptr},
        {"skipped", {}, "AdSkip", 120, nullptr},
        {"nofill", {"--ads", "fill=0"}, nullptr, 120, kErrAdsEn},
        {"nofill-ru", {"--ads", "fill=0", "--lang", "Russian"}, nullptr, 120, kErrAdsRu},
        {"playbackfails", {"--ads", "fail=1"}, nullptr, 120, kErrAdsEn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json steps = json::array({
            {{"at", 1.5}, {"tap", "CoinsButton"}},
            {{"at", 1.7}, {"tap", "do_"}},
            {{"at", 1.75}, {"snapshot", "confirmed"}},
            {{"at", 2.0}, {"snapshot", "playing"}},
            {{"at", 2.5}, {"key", "Escape"}},  // the game beneath takes no keys
            {{"at", 3.0}, {"snapshot", "escaped"}},
            {{"at", 3.0}, {"tap", "AdSkip"}},
            {{"at", 7.2}, {"tap", "AdClose"}},
            {{"at", 7.5}, {"snapshot", "after"}},
        });
        if (!c.control || std::string(c.control) != "AdClose") steps.erase(7);
        if (!c.control || std::string(c.control) != "AdSkip") steps.erase(6);
        if (!c.control) steps.erase(4);  // no video: the back key would leave the game
        std::vector<std::string> extra{"--scene", "Game", "--drink", "0", "--set-string", "Scores=120"};
        extra.insert(extra.end(), c.extra.begin(), c.extra.end());
        const AppRun run = play(freshDir(std::string("coins-") + c.name), steps.dump(), extra);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;

        const json confirmed = recordLabelled(run, "confirmed");
        ASSERT_TRUE(confirmed.is_object());
        EXPECT_EQ(confirmed["dialog"]["open"], false) << "a video offer closes the dialog at once";
        EXPECT_EQ(confirmed["toast"], c.toast ? json(c.toast) : json(nullptr));

        const json after = recordLabelled(run, "after");
        EXPECT_DOUBLE_EQ(after["coins"].get<double>(), c.coins);
        EXPECT_EQ(count(allSounds(run), "coins"), c.coins > 120 ? 1 : 0);
        EXPECT_EQ(traceLogContains(run, kSkipped), std::string(c.name) == "skipped");
        if (c.control) {
            EXPECT_EQ(recordLabelled(run, "escaped")["scene"], "Game") << "the back key went to the video";
        }

        // The notice goes through the native class once per failure, long; nothing else does.
        const json calls = nativeCalls(run);
        const bool failed = c.toast != nullptr;
        EXPECT_EQ(calls.size(), failed ? 2u : 1u) << calls;
        EXPECT_EQ(calls[0][0], "SetContext");
        if (failed) {
            EXPECT_EQ(calls.back(), json::array({"ShowToast", {c.toast, true}}));
        }
        const json playing = recordLabelled(run, "playing");
        EXPECT_EQ(playing["ads"]["rewarded"]["showing"], c.control != nullptr);
        EXPECT_EQ(after["ads"]["rewarded"]["shows"], std::string(c.name).starts_with("nofill") ? 0 : 1);
    }
}

TEST(AdsFlow, VideoUnlocksTheDrinkForGood) {
    const std::string dir = freshDir("unlock");
    const AppRun run = play(dir, R"([
        {"at": 1.5, "tap": "Drink_01"},
        {"at": 1.7, "snapshot": "offer"},
        {"at": 1.8, "tap": "do_"},
        {"at": 4.0, "screenshot": ")" + dir + R"(/video.png"},
        {"at": 7.3, "tap": "AdClose"},
        {"at": 7.6, "snapshot": "unlocked"}
    ])", {"--scene", "Select"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(recordLabelled(run, "offer")["dialog"]["kind"], "ShowAdDesc");
    const json unlocked = recordLabelled(run, "unlocked");
    ASSERT_TRUE(unlocked.is_object());
    EXPECT_EQ(unlocked["select"]["locked"], json::array({3, 5, 7, 8, 9, 10, 13}));
    EXPECT_EQ(unlocked["settings"]["ItemLock_1"], 0);
    EXPECT_DOUBLE_EQ(unlocked["coins"].get<double>(), 0.0) << "no coins move";

    // The next run finds it open, and a press starts the game with it.
    const AppRun again = playFile(dir, scenarioFile("ads_unlocked_drink_plays"), {"--scene", "Select"});
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(recordLabelled(again, "select")["select"]["locked"], json::array({3, 5, 7, 8, 9, 10, 13}));
    EXPECT_EQ(recordLabelled(again, "game")["scene"], "Game");
    EXPECT_EQ(recordLabelled(again, "game")["itemIndex"], 1);
}

// Start → Select → Game → Start → Select, closing what shows.
const std::string kTour = scenarioFile("ads_tour_start_select_game_start_select");

TEST(AdsFlow, InterstitialsOnEverySecondSceneChange) {
    const AppRun run = playFile(freshDir("tour"), kTour, {});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    struct Expect {
        const char* label;
        const char* scene;
        int count, shows, loads;
        bool showing;
    };
    const Expect expects[] = {
        {"1", "Select", 1, 0, 1, false},        {"2", "Game", 2, 1, 1, true},
        {"2-closed", "Game", 2, 1, 2, false},   {"3", "Start", 3, 1, 2, false},
        {"4", "Select", 4, 2, 2, true},         {"4-closed", "Select", 4, 2, 3, false},
    };
    for (const Expect& x : expects) {
        SCOPED_TRACE(x.label);
        const json r = recordLabelled(run, x.label);
        ASSERT_TRUE(r.is_object());
        EXPECT_EQ(r["scene"], x.scene);
        EXPECT_EQ(r["ads"]["loadingsCount"], x.count);
        EXPECT_EQ(r["ads"]["interstitial"]["shows"], x.shows);
        EXPECT_EQ(r["ads"]["interstitial"]["loads"], x.loads) << "one new load per close, none otherwise";
        EXPECT_EQ(r["ads"]["interstitial"]["showing"], x.showing);
        EXPECT_EQ(r["ads"]["banner"]["shown"], true);
    }
    EXPECT_EQ(recordLabelled(run, "1")["ads"]["testDevices"],
              json::array({"SIMULATOR", "4F7A1C2E9B3D4A6E8C0F1B2D3E4A5C6F", "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a4f"}));

    // The first load fails: nothing shows for the whole run, and nothing loads again.
    const AppRun dry = playFile(freshDir("tour-nofill"), kTour, {"--ads", "fill=0"});
    ASSERT_EQ(dry.exitCode, 0) << dry.stderrText;
    const json last = recordLabelled(dry, "4-closed");
    EXPECT_EQ(last["ads"]["loadingsCount"], 4);
    EXPECT_EQ(last["ads"]["interstitial"]["shows"], 0);
    EXPECT_EQ(last["ads"]["interstitial"]["loads"], 1);
    EXPECT_EQ(last["ads"]["banner"]["shown"], false);
}

// A double tap on the interstitial's close cross: the first tap closes it, the second, 100 ms
// later at the same spot, lands on nothing (the game's Back lies under the cross). A tap there
// well after the close is a tap on Back again.
TEST(AdsFlow, TheTapThatClosesAnAdIsUsedUp) {
    const std::string dir = freshDir("usedup");
    const json toGame = json::array({{{"at", 1.5}, {"tap", "playButton"}}, {{"at", 2.0}, {"tap", "Drink_00"}}});
    json look = toGame;
    look.push_back({{"at", 4.3}, {"snapshot", "closable"}});
    look.push_back({{"at", 4.4}, {"tap", "AdClose"}});
    look.push_back({{"at", 4.6}, {"snapshot", "closed"}});
    const AppRun first = play(dir, look.dump(), {"--trace-boxes"});
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    auto centreOf = [](const json& record, const std::string& name) {
        for (const auto& [path, b] : record["boxes"].items())
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                return std::vector<double>{b[0].get<double>() + b[2].get<double>() / 2, b[1].get<double>() + b[3].get<double>() / 2};
        return std::vector<double>{};
    };
    const std::vector<double> cross = centreOf(recordLabelled(first, "closable"), "AdClose");
    ASSERT_EQ(cross.size(), 2u);
    // What lies under the cross is the game's Back button.
    const json closed = recordLabelled(first, "closed");
    bool onBack = false;
    for (const auto& [path, b] : closed["boxes"].items())
        if (path.size() >= 4 && path.compare(path.size() - 4, 4, "Back") == 0)
            onBack = onBack || (cross[0] >= b[0].get<double>() && cross[0] <= b[0].get<double>() + b[2].get<double>() &&
                                cross[1] >= b[1].get<double>() && cross[1] <= b[1].get<double>() + b[3].get<double>());
    ASSERT_TRUE(onBack) << closed["boxes"].dump();

    json twice = toGame;
    const json at = json::array({cross[0], cross[1]});
    twice.push_back({{"at", 4.35}, {"snapshot", "before"}});
    twice.push_back({{"at", 4.4}, {"tap", at}});
    twice.push_back({{"at", 4.5}, {"tap", at}});
    twice.push_back({{"at", 4.8}, {"snapshot", "double"}});
    twice.push_back({{"at", 5.3}, {"tap", at}});
    twice.push_back({{"at", 5.6}, {"snapshot", "later"}});
    const AppRun run = play(freshDir("usedup2"), twice.dump(), {});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json dbl = recordLabelled(run, "double");
    EXPECT_EQ(dbl["ads"]["interstitial"]["showing"], false) << "the first tap closes the ad";
    EXPECT_EQ(dbl["scene"], "Game") << "the second tap reaches nothing";
    EXPECT_EQ(dbl["scenes"], json::array());
    EXPECT_EQ(recordLabelled(run, "later")["scene"], "Start") << "a tap well after the close is a tap again";
}

// Ads removed from launch (--ads remove, the way to AdController::RemoveAds now that Start has no
// free button for it): no banner, no interstitial, and the scene changes still counted. Start
// offers no button that removes them.
TEST(AdsFlow, RemovedAdsHideTheBannerAndStillCountTheChanges) {
    const AppRun run = playFile(freshDir("noads"), scenarioFile("ads_removed_then_play"), {"--ads", "remove"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json start = recordLabelled(run, "start");
    EXPECT_EQ(start["ads"]["banner"]["shown"], false);
    EXPECT_EQ(start["ads"]["isEnabled"], false);
    EXPECT_EQ(start["ads"]["isLoaded"], true);
    const json game = recordLabelled(run, "game");
    EXPECT_EQ(game["scene"], "Game");
    EXPECT_EQ(game["ads"]["loadingsCount"], 2);
    EXPECT_EQ(game["ads"]["interstitial"]["shows"], 0) << "the second change shows nothing once ads are off";
    EXPECT_EQ(game["ads"]["banner"]["shown"], false);

    const AppRun plain = playFile(freshDir("ads-on"), scenarioFile("ads_removed_then_play"), {});
    ASSERT_EQ(plain.exitCode, 0) << plain.stderrText;
    const json on = recordLabelled(plain, "start");
    EXPECT_EQ(on["ads"]["banner"]["shown"], true);
    EXPECT_EQ(on["ads"]["banner"]["height"], 38) << "50 dp on a window 360 dp across";
    for (const json& b : on["buttons"])
        EXPECT_EQ(b.get<std::string>().find("RemoveAds"), std::string::npos) << "no free button removes the ads";
    EXPECT_EQ(recordLabelled(plain, "game")["ads"]["interstitial"]["shows"], 1);
}

TEST(AdsFlow, ToastBridgeWithoutItsClassAndAcrossRevisits) {
    // A configured class that nothing answers to: the notice is simply not shown.
    const AppRun run = playFile(freshDir("noclass"), scenarioFile("ads_coins_video_confirmed"),
                                {"--scene", "Game", "--ads", "fill=0", "--native-class", "org.example.NotPackaged"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(recordLabelled(run, "confirmed")["toast"], nullptr);
    EXPECT_EQ(nativeCalls(run), json::array());
    EXPECT_TRUE(traceLogContains(run, "no class answers to 'org.example.NotPackaged'"));

    // Every visit of the start screen brings its own copies; they never reach the class again.
    const AppRun tour = playFile(freshDir("revisits"), kTour, {});
    ASSERT_EQ(tour.exitCode, 0) << tour.stderrText;
    EXPECT_EQ(nativeCalls(tour), json::array({json::array({"SetContext", {{{"object", "org.quaffora.engine.PlayerActivity"}}}})}));
}

}  // namespace
