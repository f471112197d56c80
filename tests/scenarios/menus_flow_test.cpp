// The whole app as a player goes through it: Start, the drink selection with its locks, a game and
// back, the offer dialog and the back key, and a drink bought for coins that stays bought.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {


const json kFreshLocks = json::array({1, 3, 5, 7, 8, 9, 10, 13});

TEST(MenusFlow, StartSelectGameAndBackWithTheDialogClosedFirst) {
    // No ad fills: the interstitial due at the fourth scene change would take the back keys.
    const AppRun run = runFresh("menus", {"--scenario", scenarioFile("menus_start_select_game_back"), "--seconds", "5",
                                          "--ads", "fill=0"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const json start = recordLabelled(run, "start");
    EXPECT_EQ(get(start, {"scene"}), "Start") << "the app opens on the start screen";
    EXPECT_TRUE(get(start, {"select"}).is_null());

    const json select = recordLabelled(run, "select");
    EXPECT_EQ(get(select, {"scene"}), "Select");
    EXPECT_EQ(get(select, {"select", "locked"}), kFreshLocks);
    EXPECT_EQ(get(select, {"select", "frames"}), json::array({0.0, 800.0}));
    const json sounds = get(select, {"sounds"});
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "click"), sounds.end()) << "the play press clicks: " << sounds;

    const json game = recordLabelled(run, "game");
    EXPECT_EQ(get(game, {"scene"}), "Game");
    EXPECT_EQ(get(game, {"itemIndex"}), 2);
    EXPECT_EQ(get(recordLabelled(run, "back"), {"scene"}), "Start");

    const json offer = recordLabelled(run, "offer");
    EXPECT_EQ(get(offer, {"scene"}), "Select");
    EXPECT_EQ(get(offer, {"dialog", "open"}), true);
    EXPECT_EQ(get(offer, {"dialog", "kind"}), "ShowAdDesc");

    const json closed = recordLabelled(run, "closed");
    EXPECT_EQ(get(closed, {"scene"}), "Select") << "the back key only closed the dialog";
    EXPECT_EQ(get(closed, {"dialog", "open"}), false);
    EXPECT_EQ(get(recordLabelled(run, "left"), {"scene"}), "Start");

    // Every scene change was asked for in order; the last back key ended the app before 5 s.
    json asked = json::array();
    for (const json& r : run.trace)
        for (const json& s : get(r, {"scenes"})) asked.push_back(s);
    EXPECT_EQ(asked, json::array({"Select", "Game", "Start", "Select", "Start"}));
    EXPECT_LT(run.trace.back()["t"].get<double>(), 4.0) << "the back key on Start quits";
    EXPECT_EQ(run.trace.back()["label"], "end");
}

TEST(MenusFlow, FiftyCoinsBuyDrinkEightForGoodAndFortyNineOfferAVideo) {
    const AppRun run = runFresh("buy", {"--scene", "Select", "--set-string", "Scores=50", "--scenario",
                                        scenarioFile("menus_buy_drink_eight")});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(get(recordLabelled(run, "slid"), {"select", "frames"}), json::array({-800.0, 0.0}));
    const json offer = recordLabelled(run, "offer");
    EXPECT_EQ(get(offer, {"dialog", "open"}), true);
    EXPECT_EQ(get(offer, {"dialog", "kind"}), "selector_buy");
    const json bought = recordLabelled(run, "bought");
    EXPECT_EQ(get(bought, {"coins"}), 0.0);
    EXPECT_EQ(get(bought, {"settings", "ItemLock_8"}), 0);
    EXPECT_EQ(get(bought, {"select", "locked"}), json::array({1, 3, 5, 7, 9, 10, 13}));
    EXPECT_EQ(get(bought, {"dialog", "open"}), false);

    // A restart on the same data finds it open, and one press plays it.
    const AppRun again = runIn(run.dir, {"--scene", "Select", "--scenario", scenarioFile("menus_bought_drink_plays")});
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_EQ(get(recordLabelled(again, "again"), {"select", "locked"}), json::array({1, 3, 5, 7, 9, 10, 13}));
    EXPECT_EQ(get(recordLabelled(again, "playing"), {"scene"}), "Game");
    EXPECT_EQ(get(recordLabelled(again, "playing"), {"itemIndex"}), 8);

    // One coin short, the same press offers coins for a video instead.
    const AppRun short1 = runFresh("poor", {"--scene", "Select", "--set-string", "Scores=49", "--scenario",
                                            scenarioFile("menus_buy_drink_eight")});
    ASSERT_EQ(short1.exitCode, 0) << short1.stderrText;
    EXPECT_EQ(get(recordLabelled(short1, "offer"), {"dialog", "kind"}), "main_need");
    const json unbought = recordLabelled(short1, "bought");
    EXPECT_EQ(get(unbought, {"coins"}), 49.0) << "a video offer takes no coins";
    EXPECT_FALSE(get(unbought, {"settings"}).contains("ItemLock_8"));
    EXPECT_EQ(get(unbought, {"select", "locked"}), kFreshLocks);
}

}  // namespace
