// The keyboard focus follows what opens, on the real app: a dialog takes it on its default
// button and gives it back to what had it however it is closed, a page turned from the keyboard
// keeps it on the arrows, and Down from a shop tab enters the open list at its first row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

std::string focusPath(const json& record) {
    return record.contains("focus") && record["focus"].is_object() ? record["focus"]["path"].get<std::string>() : "none";
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct Screen {
    std::vector<std::string> args;
    json prelude;  // steps before the keys (taps that open a panel), all before 0.5 s
};

AppRun play(const std::string& tag, const Screen& screen, const json& keys) {
    const std::string dir = freshDir(tag);
    json steps = screen.prelude;
    for (const json& k : keys) steps.push_back(k);
    steps.push_back({{"at", steps.back()["at"].get<double>() + 0.1}, {"quit", true}});
    std::vector<std::string> args{"--scenario", scenarioIn(dir, steps.dump()), "--ads", "fill=0"};
    args.insert(args.end(), screen.args.begin(), screen.args.end());
    return runIn(dir, args);
}

// How many Tabs from nothing bring the focus to the button whose path ends with `target`
// (found by a run of its own, so the flows do not pin the screen's reading order); -1: none of 30.
int tabsTo(const Screen& screen, const std::string& target) {
    json keys = json::array();
    for (int i = 1; i <= 30; ++i) {
        keys.push_back({{"at", 0.5 + 0.05 * i}, {"key", "Tab"}});
        keys.push_back({{"at", 0.52 + 0.05 * i}, {"snapshot", "tab " + std::to_string(i)}});
    }
    const AppRun run = play("tabs", screen, keys);
    for (int i = 1; i <= 30; ++i)
        if (endsWith(focusPath(recordLabelled(run, "tab " + std::to_string(i))), target)) return i;
    return -1;
}

// Keys from 0.5 s on, 0.3 s apart, each followed by a snapshot named after it.
json keysAfterTabs(int tabs, const std::vector<std::pair<std::string, json>>& keys, double* end = nullptr) {
    json out = json::array();
    double t = 0.5;
    for (int i = 0; i < tabs; ++i, t += 0.05) out.push_back({{"at", t}, {"key", "Tab"}});
    for (const auto& [label, step] : keys) {
        t += 0.3;
        json s = step;
        s["at"] = t;
        out.push_back(s);
        out.push_back({{"at", t + 0.25}, {"snapshot", label}});
    }
    if (end) *end = t;
    return out;
}

json key(const char* name) { return {{"key", name}}; }

// Every dialog: opened from the keyboard it has the focus on its default button; each way of
// closing it (Return on its cross, Escape, the back key, a click) gives the focus back to the
// button that opened it.
TEST(FocusFlow, ADialogTakesTheFocusAndGivesItBackHoweverItIsClosed) {
    struct Case {
        const char* name;
        Screen screen;
        const char* opener;
        const char* defaultButton;
        const char* cross;  // the dialog's close button
    };
    const Case cases[] = {
        {"additive offer",
         {{"--scene", "Game", "--drink", "0", "--set-string", "Scores=100"}, json::array({{{"at", 0.3}, {"tap", "f_button"}}})},
         "FruitPanel/Viewport/Content/lime", "bodyObject/Dialog/do_", "close_"},
        {"drink offer", {{"--scene", "Select"}, json::array()}, "/Drink_01", "bodyObject/Dialog/do_", "close_"},
        {"licence", {{"--scene", "Start"}, json::array()}, "Canvas/LicensButton", "Sheet/closeButton", "closeButton"},
        {"camera question", {{"--scene", "Game", "--drink", "2"}, json::array()}, "Canvas/CamSwitch", "Panel/Allow", "Deny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int tabs = tabsTo(c.screen, c.opener);
        ASSERT_GT(tabs, 0) << "Tab never reaches " << c.opener;
        const json tap = {{"tap", c.cross}};
        const AppRun run = play("dialog", c.screen,
                                keysAfterTabs(tabs, {{"opened", key("Return")},
                                                     {"escape", key("Escape")},
                                                     {"opened again", key("Return")},
                                                     {"on the cross", key("Tab")},
                                                     {"closed by its cross", key("Return")},
                                                     {"opened a third time", key("Return")},
                                                     {"back key", key("Back")},
                                                     {"opened a fourth time", key("Return")},
                                                     {"clicked", tap}}));
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        for (const char* open : {"opened", "opened again", "opened a third time", "opened a fourth time"})
            EXPECT_TRUE(endsWith(focusPath(recordLabelled(run, open)), c.defaultButton))
                << open << ": " << focusPath(recordLabelled(run, open));
        if (std::string(c.cross) == "close_")
            EXPECT_TRUE(endsWith(focusPath(recordLabelled(run, "on the cross")), c.cross)) << "Tab stays in the dialog";
        for (const char* closed : {"escape", "closed by its cross", "back key", "clicked"})
            EXPECT_TRUE(endsWith(focusPath(recordLabelled(run, closed)), c.opener))
                << closed << ": " << focusPath(recordLabelled(run, closed));
    }
}

// Confirming with Return closes the offer and leaves the focus on the item, bought now.
TEST(FocusFlow, ReturnOnYesBuysAndLeavesTheFocusOnTheItem) {
    const Screen game{{"--scene", "Game", "--drink", "0", "--set-string", "Scores=100"},
                      json::array({{{"at", 0.3}, {"tap", "f_button"}}})};
    const int tabs = tabsTo(game, "Content/lime");
    ASSERT_GT(tabs, 0);
    const AppRun run = play("buy", game, keysAfterTabs(tabs, {{"opened", key("Return")}, {"bought", key("Return")}}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json bought = recordLabelled(run, "bought");
    EXPECT_EQ(get(bought, {"dialog", "open"}), false);
    EXPECT_EQ(get(bought, {"coins"}), 80);
    EXPECT_TRUE(endsWith(focusPath(bought), "Content/lime")) << focusPath(bought);
}

// Return on a page arrow turns the page and the focus stays on the arrows: on the one now shown,
// so Return again turns back.
TEST(FocusFlow, APageTurnedWithReturnKeepsTheFocusOnTheArrows) {
    const Screen select{{"--scene", "Select"}, json::array()};
    const int tabs = tabsTo(select, "Canvas/ButtonRight");
    ASSERT_GT(tabs, 0);
    const AppRun run = play("pages", select,
                            keysAfterTabs(tabs, {{"turned", key("Return")}, {"turned back", key("Return")}}));
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(focusPath(recordLabelled(run, "turned")), "Canvas/ButtonLeft");
    const json frames = get(recordLabelled(run, "turned"), {"select", "frames"});
    ASSERT_TRUE(frames.is_array());
    EXPECT_LT(frames[1].get<double>(), 100.0) << "frame 2 slides in";
    EXPECT_EQ(focusPath(recordLabelled(run, "turned back")), "Canvas/ButtonRight");
}

// The open panel's list lies left of the tabs, its first row level with the additive tab: Down
// from the glass tab enters the list at that first row, as it is seen, not at the row below the tab.
TEST(FocusFlow, DownFromATabEntersTheOpenListAtItsFirstRow) {
    struct Case {
        const char* tab;
        const char* first;
    };
    for (const Case& c : {Case{"f_button", "FruitPanel/Viewport/Content/lemon"}, Case{"g_butoon", "GlassPanel/Viewport/Content/clearButton"}}) {
        SCOPED_TRACE(c.tab);
        const Screen game{{"--scene", "Game", "--drink", "0"}, json::array({{{"at", 0.3}, {"tap", c.tab}}})};
        const int tabs = tabsTo(game, "Shop/g_butoon");
        ASSERT_GT(tabs, 0);
        const AppRun run = play("down", game, keysAfterTabs(tabs, {{"down", key("Down")}, {"down again", key("Down")}}));
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        EXPECT_TRUE(endsWith(focusPath(recordLabelled(run, "down")), c.first)) << focusPath(recordLabelled(run, "down"));
        EXPECT_NE(focusPath(recordLabelled(run, "down again")), focusPath(recordLabelled(run, "down")))
            << "on down the list";
    }
}

}  // namespace
