// The drink played headless, as a player would: pour, tip it out, get paid, shake to refill,
// swipe, and find the coins again after a restart.
#include <gtest/gtest.h>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// One scripted run supplies all the labelled records up to the restart. Each label names a
// snapshot taken while the scenario plays, so the checks read the drink's state in playing order,
// and the second run at the end starts from what the first one stored.
TEST(DrinkFlow, PourDrinkOutPayOnceShakeAndKeepTheCoins) {
    const AppRun run =
        runFresh("drink", {"--scene", "Game", "--drink", "0", "--scenario", scenarioFile("drink_pour_tip_pay_shake")});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const json pouring = recordLabelled(run, "pouring");
    // ASSERT, not EXPECT: the record is const, and indexing a const json by a key it lacks is
    // undefined behaviour, so the test has to stop here.
    ASSERT_TRUE(pouring.contains("drink")) << pouring.dump();
    EXPECT_TRUE(pouring["drink"]["isFilling"].get<bool>());

    const json poured = recordLabelled(run, "poured");
    EXPECT_FALSE(poured["drink"]["isFilling"].get<bool>());
    EXPECT_NEAR(poured["drink"]["relativeSpace"].get<double>(), 0.8, 0.02) << "the first pour ends near 0.8";
    // Compared exactly, with no tolerance: even a trickle left over after the pour fails.
    EXPECT_EQ(poured["drink"]["bandwidth"].get<double>(), 0.0);
    EXPECT_FALSE(poured["hint"]["shown"].get<bool>());
    EXPECT_EQ(poured["drink"]["corners"].size(), 4u);

    const json tipping = recordLabelled(run, "tipping");
    EXPECT_GT(tipping["drink"]["bandwidth"].get<double>(), 0.0) << "turned past the rim, the drink runs out";
    // Measured against the earlier record instead of a fixed level, so the check holds for any
    // pouring speed as long as some of the drink is gone.
    EXPECT_LT(tipping["drink"]["relativeSpace"].get<double>(), poured["drink"]["relativeSpace"].get<double>());

    const json empty = recordLabelled(run, "empty");
    EXPECT_TRUE(empty["drink"]["isEmpty"].get<bool>());
    EXPECT_TRUE(empty["drink"]["addedScores"].get<bool>());
    EXPECT_TRUE(empty["hint"]["shown"].get<bool>());
    EXPECT_DOUBLE_EQ(empty["coins"].get<double>(), 3.0) << "an empty glass without things pays 3";
    // The coins also have to be among the settings, where the amount is the string "3", not a
    // number.
    EXPECT_EQ(empty["settings"]["Scores"], "3");

    const json still = recordLabelled(run, "still-empty");
    // A second payment for the same glass would show 6 here.
    EXPECT_DOUBLE_EQ(still["coins"].get<double>(), 3.0) << "paid once per empty glass";

    const json refilling = recordLabelled(run, "refilling");
    EXPECT_TRUE(refilling["drink"]["isFilling"].get<bool>()) << "a shake starts the next pour";
    // The refill has to clear both marks of the empty glass, this flag and the hint, as well as
    // start the pour.
    EXPECT_FALSE(refilling["drink"]["isEmpty"].get<bool>());
    EXPECT_FALSE(refilling["hint"]["shown"].get<bool>());

    // The coins are in the store: a new run on the same data directory sees them.
    const AppRun again = runIn(run.dir, {"--scene", "Game", "--frames", "2"});
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_DOUBLE_EQ(again.trace.back()["coins"].get<double>(), 3.0);
}

// Compares the settings of each two neighbouring records, counts the keys that differ and expects
// that number of SQL statements in the later record.
TEST(SettingsFlow, ASteadyFrameRunsNoSqlAndEachStoredChangeOne) {
    // Every frame's record: reading the coins, the mute and the locks each frame costs nothing,
    // and each change the store makes is one statement, in the frame that makes it.
    struct Case {
        const char* name;
        const char* scenario;
        std::vector<std::string> extra;
        // When true, at least one frame must show a change. Without that, a run that stored
        // nothing would pass with 0 equal to 0 throughout.
        bool stores;  // the flow changes a setting
    };
    const Case cases[] = {
        {"pour, tip, get paid, shake", "drink_pour_tip_pay_shake", {"--scene", "Game", "--drink", "0"}, true},
        {"start, select, game and back", "menus_start_select_game_back", {"--seconds", "5", "--ads", "fill=0"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.extra;
        // A record for every frame is what makes neighbours comparable: with gaps, changes from
        // several frames would be set against the statement count of one.
        args.insert(args.end(), {"--trace-every", "1", "--scenario", scenarioFile(c.scenario)});
        const AppRun run = runFresh("sql", args);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_GT(run.trace.size(), 100u) << "a record every frame";
        int changedFrames = 0;
        // Starts at 1 because a record needs a predecessor; the first record's own statement count
        // is not checked.
        for (size_t i = 1; i < run.trace.size(); ++i) {
            const json& before = run.trace[i - 1]["settings"];
            const json& now = run.trace[i]["settings"];
            int changed = 0;
            // Counts keys that are new or hold another value.
            for (const auto& [key, value] : now.items())
                if (!before.contains(key) || before[key] != value) ++changed;
            // Counts keys that disappeared, which the loop above cannot see. A changed key is in
            // both records and so counts once; one key added and another removed make 2.
            for (const auto& [key, value] : before.items())
                if (!now.contains(key)) ++changed;
            if (changed > 0) ++changedFrames;
            // Equality works both ways: a statement without a change (1 against 0) fails, and so
            // does a change without its statement (0 against 1).
            EXPECT_EQ(run.trace[i]["sql"].get<int>(), changed)
                << "frame " << run.trace[i]["frame"] << ": " << before.dump() << " -> " << now.dump();
        }
        if (c.stores) {
            EXPECT_GE(changedFrames, 1) << "the payment is stored";
        }
    }
}

TEST(DrinkFlow, SurfaceStaysLevelAndTheRootFollowsTheTilt) {
    const AppRun run = runFresh("tilt", {"--scene", "Game", "--drink", "3", "--scenario",
                                         scenarioFile("drink_tilt_keeps_the_surface_level"), "--frames", "121"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json d = recordLabelled(run, "tilted")["drink"];
    // Passes from 29.95 to 30.05 degrees; the sign matters, since a root turned the wrong way
    // would read about -30.
    EXPECT_NEAR(d["rotationZ"].get<double>(), 30.0, 0.05) << "gravity 30° towards -x turns the root by +30°";
    EXPECT_NEAR(d["waterline"][0].get<double>(), 0.0, 1e-3) << "the surface stays on the vessel's centre line";
}

// All the gestures play in one run, so each label must show its own result and nothing left from
// the gesture before it.
TEST(DrinkFlow, SwipeOverTheDrinkPublishesItsDirectionButADragFromAButtonDoesNot) {
    // The back button sits in the top-right corner of a 540×960 window.
    const AppRun run =
        runFresh("swipe", {"--scene", "Game", "--drink", "1", "--scenario", scenarioFile("drink_swipes"), "--seconds", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(recordLabelled(run, "swiping")["swipe"], "Up");
    // The direction must not stick: once the swipe is over, the record goes back to "None".
    EXPECT_EQ(recordLabelled(run, "after")["swipe"], "None");
    EXPECT_EQ(recordLabelled(run, "from-button")["swipe"], "None") << "a pointer the UI took never becomes a swipe";
    EXPECT_EQ(recordLabelled(run, "from-button")["scene"], "Game") << "released off the button: no click";
    EXPECT_EQ(recordLabelled(run, "mouse")["swipe"], "Left");
}

TEST(DrinkFlow, BackKeyLeavesTheGame) {
    const AppRun run = runFresh("back", {"--scene", "Game", "--scenario", scenarioFile("drink_back_key")});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json left = recordLabelled(run, "left");
    EXPECT_EQ(left["scene"], "Start");
    // The whole list is compared, so Game still loaded beside Start would fail even though the
    // current scene is right.
    EXPECT_EQ(left["scenes"], json::array({"Start"}));
}

}  // namespace
