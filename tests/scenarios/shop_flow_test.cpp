// The road of an additive played headless, as a player would: earn coins by drinking, open the
// additive panel, buy a locked additive, drop three, throw them with a swipe, tip the glass until
// they fall out, and find the purchase and the balance again after a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// One pour, then upside down until the glass is empty, then upright and a shake for the next
// pour: each empty glass without things in it pays 3 coins.
constexpr double kCycle = 5.7;
constexpr int kCycles = 7;

std::string scenario() {
    json steps = json::array();
    auto at = [&](double t, json step) {
        step["at"] = t;
        steps.push_back(std::move(step));
    };
    for (int k = 0; k < kCycles; ++k) {
        const double t = k * kCycle;
        at(t + 2.9, {{"accel", {0, 1, 0}}});
        at(t + 5.4, {{"accel", {0, -1, 0}}});
        at(t + 5.7, {{"shake", true}});
    }
    const double t = kCycles * kCycle;  // the eighth pour has just begun
    at(t + 0.3, {{"snapshot", "earned"}});
    at(t + 0.4, {{"tap", "f_button"}});
    at(t + 0.6, {{"snapshot", "panel"}});
    at(t + 0.7, {{"tap", "lime"}});
    at(t + 0.9, {{"snapshot", "offer"}});
    at(t + 1.0, {{"tap", "do_"}});
    at(t + 1.2, {{"snapshot", "bought"}});
    // Dropped once the pour is over, so that they land at the surface.
    at(t + 3.2, {{"tap", "lemon"}});
    at(t + 3.4, {{"tap", "orange"}});
    at(t + 3.6, {{"tap", "ice"}});
    at(t + 3.8, {{"tap", "f_button"}});
    at(t + 6.5, {{"snapshot", "floating"}});
    at(t + 6.6, {{"drag", {{"from", {100, 400}}, {"to", {100, 200}}, {"seconds", 0.15}}}});
    at(t + 6.85, {{"snapshot", "thrown"}});
    at(t + 9.0, {{"accel", {0, 1, 0}}});
    at(t + 13.0, {{"snapshot", "out"}});
    return steps.dump();
}

bool hasLockedPrice(const json& record) {
    for (auto it = record["texts"].begin(); it != record["texts"].end(); ++it)
        if (it.key().find("/lockObject/coastText") != std::string::npos) return true;
    return false;
}

TEST(ShopFlow, EarnBuyDropThrowAndDrinkOutAnAdditive) {
    const std::string dir = freshDir("shop");
    // A small window at 30 frames a second: the same game, drawn at a quarter of the cost.
    const std::vector<std::string> common{"--scene", "Game", "--drink", "0", "--size", "270x480", "--fps", "30"};
    std::vector<std::string> args = common;
    args.insert(args.end(), {"--scenario", scenarioIn(dir, scenario())});
    const AppRun run = runIn(dir, args);
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const json earned = recordLabelled(run, "earned");
    ASSERT_TRUE(earned.is_object());
    EXPECT_DOUBLE_EQ(earned["coins"].get<double>(), 3.0 * kCycles) << "seven empty glasses at 3 coins each";
    EXPECT_EQ(earned["panel"], "all_close");
    EXPECT_FALSE(earned["settings"].contains("lime_itsfruitCall")) << "no lock entry before the panel is shown";

    const json panel = recordLabelled(run, "panel");
    EXPECT_EQ(panel["panel"], "fruit_openned");
    EXPECT_EQ(panel["settings"]["lime_itsfruitCall"], "True");
    EXPECT_EQ(panel["settings"]["lemon_itsfruitCall"], "False");
    EXPECT_TRUE(hasLockedPrice(panel)) << "the locked lime shows its price";

    const json offer = recordLabelled(run, "offer");
    EXPECT_EQ(
        offer["dialog"],
        (json{{"open", true},
              {"kind", "game_bay"},
              {"text", "The additive cost 20 coins. Buy?"},
              {"confirm", "Yes"},
              {"item", {{"name", "Lime"}, {"picture", "add_lime_a"}}}}));
    EXPECT_DOUBLE_EQ(offer["coins"].get<double>(), 21.0) << "an offer takes nothing by itself";

    const json bought = recordLabelled(run, "bought");
    EXPECT_FALSE(bought["dialog"]["open"].get<bool>());
    EXPECT_DOUBLE_EQ(bought["coins"].get<double>(), 1.0);
    EXPECT_EQ(bought["settings"]["Scores"], "1");
    EXPECT_EQ(bought["settings"]["lime_itsfruitCall"], "False");
    EXPECT_FALSE(hasLockedPrice(bought));

    const json floating = recordLabelled(run, "floating");
    EXPECT_EQ(floating["panel"], "all_close");
    EXPECT_EQ(floating["stack"], 3);
    ASSERT_EQ(floating["things"].size(), 3u);
    const double surface = floating["drink"]["waterline"][1].get<double>();
    // The HUD's ceiling may hold a thing below a full glass's surface where a button is above it.
    const json& ceiling = floating["walls"]["ceiling"];
    ASSERT_TRUE(ceiling["on"].get<bool>());
    auto ceilingAt = [&ceiling](double x) {
        const json& c = ceiling["points"];
        for (size_t i = 1; i < c.size(); ++i)
            if (x <= c[i][0].get<double>()) {
                const double x0 = c[i - 1][0].get<double>(), x1 = c[i][0].get<double>();
                return c[i - 1][1].get<double>() + (c[i][1].get<double>() - c[i - 1][1].get<double>()) * (x - x0) / (x1 - x0);
            }
        return c.back()[1].get<double>();
    };
    // In a glass as wide as the screen three slices may crowd: one may float a slice's width (1.3)
    // lower, under the others, but the highest floats at the surface.
    const json* highest = nullptr;
    for (const json& t : floating["things"]) {
        EXPECT_DOUBLE_EQ(t["value"].get<double>(), 1.0);
        const double x = t["position"][0].get<double>(), y = t["position"][1].get<double>();
        EXPECT_NEAR(y, std::min(surface, ceilingAt(x)), 1.0 + 1.3) << "floating: " << t.dump();
        if (!highest || y > (*highest)["position"][1].get<double>()) highest = &t;
    }
    ASSERT_NE(highest, nullptr);
    EXPECT_NEAR((*highest)["position"][1].get<double>(),
                std::min(surface, ceilingAt((*highest)["position"][0].get<double>())), 1.0)
        << "floating at the surface, or as high as the ceiling lets it: " << highest->dump();

    const json thrown = recordLabelled(run, "thrown");
    ASSERT_EQ(thrown["things"].size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GT(thrown["things"][i]["position"][1].get<double>(),
                  floating["things"][i]["position"][1].get<double>() + 0.3)
            << "an upward swipe throws every thing up";

    // 21 earned, 20 for the lime, 1 for each thing that left with the drink, and 1 (not 3) for
    // a glass that emptied with things in it.
    const json out = recordLabelled(run, "out");
    EXPECT_TRUE(out["drink"]["isEmpty"].get<bool>());
    EXPECT_TRUE(out["things"].empty());
    EXPECT_EQ(out["stack"], 0);
    EXPECT_DOUBLE_EQ(out["coins"].get<double>(), 21.0 - 20.0 + 3 * 1.0 + 1.0);

    // The purchase and the balance are in the store: a new run sees the lime unlocked.
    args = common;
    args.insert(args.end(), {"--scenario", scenarioFile("shop_bought_additive_kept")});
    const AppRun again = runIn(dir, args);
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    const json a = recordLabelled(again, "again");
    EXPECT_DOUBLE_EQ(a["coins"].get<double>(), 5.0);
    EXPECT_EQ(a["settings"]["lime_itsfruitCall"], "False");
    EXPECT_EQ(a["panel"], "fruit_openned");
    EXPECT_FALSE(hasLockedPrice(a)) << "no additive of this drink is locked any more";
}

}  // namespace
