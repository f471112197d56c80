// No text a player can reach is drawn below the smallest size, 11 px at 360×640 and as much more
// as the screen is larger, and none leaves its box: each screen, panel, dialog, toast and hint is
// played at a phone's two sizes in both languages and its trace's "glyphs" read against "boxes".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

struct Flow {
    const char* name;
    std::vector<std::string> args;
    json steps;                      // the snapshots are taken by these steps
    std::vector<const char*> shots;  // the labels the flow must record
};

struct Size {
    int w, h;
};

// One snapshot per thing to look at, each a moment after the tap that opened it.
std::vector<Flow> flows() {
    auto snap = [](double at, const char* label) { return json{{"at", at}, {"snapshot", label}}; };
    auto tap = [](double at, const char* name) { return json{{"at", at}, {"tap", name}}; };
    return {
        {"start", {"--scene", "Start"}, json::array({snap(0.6, "start"), tap(0.7, "LicensButton"), snap(1.2, "licence")}),
         {"start", "licence"}},
        {"select",
         {"--scene", "Select"},
         json::array({snap(0.6, "frame 1"), tap(0.7, "ButtonRight"), snap(1.4, "frame 2"), tap(1.5, "Drink_08"),
                      snap(2.0, "drink offer")}),
         {"frame 1", "frame 2", "drink offer"}},
        {"shop",
         {"--scene", "Game", "--drink", "0", "--ads", "fill=0", "--set-string", "Scores=100"},
         json::array({tap(0.4, "f_button"), snap(0.9, "additives"), tap(1.0, "lime"), snap(1.5, "additive offer"),
                      {{"at", 1.6}, {"key", "Escape"}}, tap(1.8, "g_butoon"), snap(2.3, "glasses"), tap(2.4, "g_butoon"),
                      tap(2.6, "CoinsButton"), tap(3.0, "do_"), snap(3.5, "toast"), tap(3.8, "CamSwitch"),
                      snap(4.3, "camera question")}),
         {"additives", "additive offer", "glasses", "toast", "camera question"}},
        // Poured by 3.2 s, tipped out by 9 s, upright again with the glass empty: the shake hint.
        {"hint",
         {"--scene", "Game", "--drink", "0"},
         json::array({{{"at", 3.5}, {"accel", {1, 0, 0}}}, {{"at", 9.2}, {"accel", {0, -1, 0}}}, snap(10.4, "hint")}),
         {"hint"}},
    };
}

class TextFloor : public ::testing::TestWithParam<std::tuple<Size, const char*>> {};

TEST_P(TextFloor, EveryTextIsAtLeastTheSmallestSizeAndKeepsToItsBox) {
    const auto [size, lang] = GetParam();
    const double floor = 11.0 * std::min(size.w / 360.0, size.h / 640.0);
    for (const Flow& f : flows()) {
        SCOPED_TRACE(f.name);
        const std::string tag = std::string("floor-") + f.name + "-" + lang + "-" + std::to_string(size.w);
        const std::string dir = freshDir(tag);
        json steps = f.steps;
        steps.push_back({{"at", steps.back()["at"].get<double>() + 0.1}, {"quit", true}});
        std::vector<std::string> args{"--scenario", scenarioIn(dir, steps.dump()), "--trace-boxes", "--lang", lang,
                                      "--size", std::to_string(size.w) + "x" + std::to_string(size.h)};
        args.insert(args.end(), f.args.begin(), f.args.end());
        const AppRun run = runIn(dir, args);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        for (const char* label : f.shots) {
            SCOPED_TRACE(label);
            const json rec = recordLabelled(run, label);
            ASSERT_TRUE(rec.is_object()) << "no record";
            ASSERT_TRUE(rec.contains("glyphs"));
            int texts = 0;
            for (const auto& [path, g] : rec["glyphs"].items()) {
                const std::string shown = rec["texts"].value(path, std::string());
                if (shown.empty()) continue;
                SCOPED_TRACE(path + " \"" + shown + "\"");
                ++texts;
                EXPECT_GE(g["px"].get<double>(), floor - 0.5) << "drawn too small";
                // The ink of its lines keeps to the text's box (a pixel of rounding either way).
                if (!rec["boxes"].contains(path)) continue;
                const json& box = rec["boxes"][path];
                EXPECT_LE(g["run"][0].get<double>(), box[2].get<double>() + 2.0) << "wider than its box";
                EXPECT_LE(g["run"][1].get<double>(), box[3].get<double>() + 2.0)
                    << "taller than its box (" << g["lines"] << " lines)";
            }
            EXPECT_GT(texts, 0) << "nothing was written";
        }
        // What each snapshot was meant to show was open when it was taken.
        EXPECT_EQ(get(recordLabelled(run, f.shots.back()), {"scene"}), f.args[1]);
        const std::string flow = f.name;
        if (flow == "select") EXPECT_EQ(get(recordLabelled(run, "drink offer"), {"dialog", "open"}), true);
        if (flow == "shop") {
            EXPECT_EQ(get(recordLabelled(run, "additives"), {"panel"}), "fruit_openned");
            EXPECT_EQ(get(recordLabelled(run, "additive offer"), {"dialog", "kind"}), "game_bay");
            EXPECT_EQ(get(recordLabelled(run, "glasses"), {"panel"}), "glass_openned");
            EXPECT_TRUE(get(recordLabelled(run, "toast"), {"toast"}).is_string()) << "a toast shows";
            EXPECT_EQ(get(recordLabelled(run, "camera question"), {"camera", "asking"}), true);
        }
        if (flow == "hint") EXPECT_EQ(get(recordLabelled(run, "hint"), {"hint", "shown"}), true);
    }
}

// The two phone sizes of the layout checks, 9:16 and 20:9, in both languages.
INSTANTIATE_TEST_SUITE_P(PhoneSizes, TextFloor,
                         ::testing::Combine(::testing::Values(Size{360, 640}, Size{1080, 2400}),
                                            ::testing::Values("English", "Russian")),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param).w) + "x" +
                                    std::to_string(std::get<0>(info.param).h) + "_" + std::get<1>(info.param);
                         });

}  // namespace
