// A tap by name is a finger on the button's centre: what lies on top there takes it. Played on the
// real game: a full-screen video covers the select screen, so its buttons cannot be reached until
// the video is closed.
#include <gtest/gtest.h>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

TEST(TapFlow, AButtonUnderAShowingVideoIsNotReachedByATapByName) {
    const AppRun run = runFresh("covered", {"--size", "270x480", "--fps", "30", "--scene", "Select", "--scenario",
                                            scenarioFile("tap_covered_by_video")});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    ASSERT_EQ(recordLabelled(run, "playing")["ads"]["rewarded"]["showing"], true);

    // Under the video both taps are logged and skipped: the player stays where the video is.
    EXPECT_TRUE(traceLogContains(run, "scenario: button 'Back' not reachable at 3.000000 s"));
    EXPECT_TRUE(traceLogContains(run, "scenario: button 'Drink_00' not reachable at 3.100000 s"));
    const json tapped = recordLabelled(run, "tapped");
    EXPECT_EQ(tapped["scene"], "Select");
    EXPECT_EQ(tapped["ads"]["rewarded"]["showing"], true);
    EXPECT_EQ(tapped["scenes"], json::array()) << "no scene was asked for";

    // Once the video is closed the same tap reaches the button.
    EXPECT_EQ(recordLabelled(run, "closed")["ads"]["rewarded"]["showing"], false);
    EXPECT_EQ(recordLabelled(run, "back")["scene"], "Start");
}

}  // namespace
