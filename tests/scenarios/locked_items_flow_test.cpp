// A locked item says what it is, on the real app: its name bar shows under the lock, and the
// offer made for it shows its picture and its name above the question, which reads as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
};

// The box of the element at exactly this path; w = 0 when it is not drawn.
Box box(const json& rec, const std::string& path) {
    const json b = get(rec, {"boxes"}).value(path, json());
    if (!b.is_array()) return {};
    return {b[0].get<double>(), b[1].get<double>(), b[2].get<double>(), b[3].get<double>()};
}

bool within(const Box& inner, const Box& outer) {
    return inner.w > 0 && inner.x >= outer.x - 0.5 && inner.y >= outer.y - 0.5 && inner.x + inner.w <= outer.x + outer.w + 0.5 &&
           inner.y + inner.h <= outer.y + outer.h + 0.5;
}

AppRun play(const std::string& tag, const json& steps, std::vector<std::string> args) {
    const std::string dir = freshDir(tag);
    args.insert(args.begin(), {"--scenario", scenarioIn(dir, steps.dump()), "--trace-boxes", "--ads", "fill=0"});
    return runIn(dir, args);
}

// Locked additives and glasses keep their names on their bars, drawn inside the button and
// below the lock's overlay (which veils only the picture).
TEST(LockedItems, ALockedAdditiveOrGlassShowsItsNameUnderTheLock) {
    struct Case {
        const char* drink;
        const char* tab;
        const char* button;  // a locked one in view in the drink's list
        const char* name;
    };
    for (const Case& c : {Case{"0", "f_button", "Canvas/Shop/FruitPanel/Viewport/Content/lime", "Lime"},
                          Case{"2", "g_butoon", "Canvas/Shop/GlassPanel/Viewport/Content/glass_4", "Old fashioned"}}) {
        SCOPED_TRACE(c.button);
        const AppRun run = play("locked-bar",
                                json::array({{{"at", 0.3}, {"tap", c.tab}}, {{"at", 0.8}, {"snapshot", "open"}}, {{"at", 0.9}, {"quit", true}}}),
                                {"--scene", "Game", "--drink", c.drink, "--lang", "English"});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const json rec = recordLabelled(run, "open");
        const std::string button = c.button;
        const Box lock = box(rec, button + "/lockObject");
        ASSERT_GT(lock.w, 0) << "the item is locked";
        EXPECT_EQ(get(rec, {"texts"}).value(button + "/Name", ""), c.name);
        const Box bar = box(rec, button + "/Name");
        EXPECT_TRUE(within(bar, box(rec, button))) << "the name is drawn on the button";
        // The overlay's veil and lock keep to the picture's window, above the bar.
        const Box coin = box(rec, button + "/lockObject/Coin");
        EXPECT_LE(coin.y + coin.h, bar.y) << "the price sits in the window, above the name";
    }
}

// The offer for a locked additive, glass or drink names the item and shows its picture above
// the question; the question's text is the one the price table gives, unchanged.
TEST(LockedItems, TheOfferShowsTheItemsPictureAndNameAboveTheQuestion) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        json taps;
        const char* lang;
        const char* itemName;
        const char* picture;
        const char* question;
    };
    const Case cases[] = {
        {"additive", {"--scene", "Game", "--drink", "0"}, json::array({"f_button", "lime"}), "English", "Lime",
         "add_lime_a", "The additive cost 20 coins. Buy?"},
        {"additive ru", {"--scene", "Game", "--drink", "0"}, json::array({"f_button", "lime"}), "Russian", "Лайм",
         "add_lime_a", "Добавка стоит 20 монет. Купить?"},
        {"glass", {"--scene", "Game", "--drink", "2"}, json::array({"g_butoon", "glass_4"}), "English", "Old fashioned",
         "glassicon_04", "The glass cost 20 coins. Buy?"},
        {"drink for coins", {"--scene", "Select"}, json::array({"ButtonRight", "Drink_08"}), "English", "Champagne",
         "drinkicon_08", "The drink cost 50 coins. Buy?"},
        {"drink for a video", {"--scene", "Select"}, json::array({"Drink_01"}), "Russian", "Стаут",
         "drinkicon_01", "Открыть новый элемент после просмотра рекламы?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json steps = json::array();
        double t = 0.3;
        for (const json& name : c.taps) steps.push_back({{"at", t += 0.5}, {"tap", name}});
        steps.push_back({{"at", t + 0.5}, {"snapshot", "offer"}});
        steps.push_back({{"at", t + 0.6}, {"quit", true}});
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--lang", c.lang, "--set-string", "Scores=100"});
        const AppRun run = play("offer-item", steps, args);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const json rec = recordLabelled(run, "offer");
        ASSERT_EQ(get(rec, {"dialog", "open"}), true);
        EXPECT_EQ(get(rec, {"dialog", "text"}), c.question) << "the question as the price table gives it";
        const std::string dialog = "PopupCanvas/bodyObject/Dialog";
        EXPECT_EQ(get(rec, {"texts"}).value(dialog + "/Item/Name", ""), c.itemName);
        EXPECT_EQ(get(rec, {"dialog", "item"}), (json{{"name", c.itemName}, {"picture", c.picture}}));
        const Box picture = box(rec, dialog + "/Item/Picture");
        const Box name = box(rec, dialog + "/Item/Name");
        const Box question = box(rec, dialog + "/description");
        const Box panel = box(rec, dialog);
        EXPECT_GT(picture.w, 0) << "the item's picture";
        EXPECT_TRUE(within(picture, panel) && within(name, panel));
        EXPECT_LE(picture.y + picture.h, question.y + 0.5) << "the picture above the question";
        EXPECT_LE(name.y + name.h, question.y + 0.5) << "the name above the question";
    }
}

// An offer of coins for a video is about no item: no picture, no name, the question where it was.
TEST(LockedItems, AnOfferOfCoinsShowsNoItem) {
    const AppRun run = play("offer-coins",
                            json::array({{{"at", 0.3}, {"tap", "CoinsButton"}}, {{"at", 0.8}, {"snapshot", "offer"}}, {{"at", 0.9}, {"quit", true}}}),
                            {"--scene", "Game", "--drink", "0"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const json rec = recordLabelled(run, "offer");
    ASSERT_EQ(get(rec, {"dialog", "kind"}), "main_add");
    EXPECT_TRUE(get(rec, {"dialog", "item"}).is_null());
    EXPECT_EQ(box(rec, "PopupCanvas/bodyObject/Dialog/Item/Picture").w, 0);
    EXPECT_FALSE(get(rec, {"texts"}).contains("PopupCanvas/bodyObject/Dialog/Item/Name"));
}

}  // namespace
