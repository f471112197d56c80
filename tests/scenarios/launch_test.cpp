// How the game starts and what it plays back: clear failures before the first frame, the run's
// seed, a recorded session replayed, and the picture kept at its shape in any window.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "scenarios/app_runner.h"

using namespace scenario_test;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const std::string kBuiltAssets = std::string(QUAFFORA_TEST_BINARY_DIR) + "/assets";

// A copy of the built assets made of links to them, with one file replaced (empty text: removed).
std::string assetsWith(const std::string& dir, const std::string& relative, const std::string* contents) {
    const fs::path root = fs::path(dir) / "assets";
    fs::create_directories(root);
    for (const auto& e : fs::recursive_directory_iterator(kBuiltAssets)) {
        const fs::path to = root / fs::relative(e.path(), kBuiltAssets);
        if (e.is_directory()) fs::create_directories(to);
        else if (fs::relative(e.path(), kBuiltAssets) != relative) fs::create_symlink(e.path(), to);
    }
    if (contents) writeFile((root / relative).string(), *contents);
    return root.string();
}

// Every record without its log (which names files and times that differ between runs).
std::vector<json> withoutLogs(std::vector<json> trace) {
    for (auto& r : trace) r.erase("log");
    return trace;
}

}  // namespace

TEST(Launch, MissingOrDamagedAssetsAndNoDisplayStopWithOneLine) {
    const std::string png = readFile(kBuiltAssets + "/sprites/bg_game.png");
    const std::string cutPng = png.substr(0, png.size() / 2);
    const std::string notSound = "RIFX this is not a sound";
    const std::string ogg = readFile(kBuiltAssets + "/sounds/click.ogg");
    const std::string shortOgg = ogg.substr(0, ogg.size() / 2);
    struct Case {
        std::string file;             // replaced in a copy of the assets ("": none)
        const std::string* contents;  // null: the file is missing
        std::string expect;
    };
    const std::vector<Case> cases = {
        {"sprites/bg_game.png", nullptr, "missing asset "},
        {"sprites/bg_game.png", &cutPng, "a PNG picture cut short"},
        {"sprites/bg_start.png", &notSound, "not a PNG picture"},
        {"sounds/click.ogg", &notSound, "not an Ogg Vorbis sound"},
        {"sounds/click.ogg", &shortOgg, "an Ogg sound cut short"},
    };
    for (const Case& c : cases) {
        const std::string dir = freshDir("assets");
        setenv("QUAFFORA_ASSETS", assetsWith(dir, c.file, c.contents).c_str(), 1);
        const AppRun run = runApp({"--data-dir", dir + "/data", "--frames", "2"});
        unsetenv("QUAFFORA_ASSETS");
        EXPECT_EQ(run.exitCode, 2) << c.file;
        EXPECT_NE(run.stderrText.find(c.expect), std::string::npos) << run.stderrText;
        EXPECT_NE(run.stderrText.find(c.file), std::string::npos) << "the line names the file: " << run.stderrText;
        EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
    }

    // A window with no screen to put it on: one line, not a run that nobody sees.
    const std::string dir = freshDir("nodisplay");
    const AppRun run = runWindowed({"--data-dir", dir + "/data", "--seconds", "1"},
                                   {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.stderrText.find("no display"), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find("--headless"), std::string::npos) << run.stderrText;
    EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
}

TEST(Launch, UnseededRunsDifferAndSayTheirSeed) {
    const std::string dir = freshDir("seed");
    auto seedsOf = [](const AppRun& run) {
        std::set<json> seeds;
        for (const auto& r : run.trace) seeds.insert(r["seed"]);
        return seeds;
    };
    std::vector<json> clockSeeds;
    for (int i = 0; i < 2; ++i) {
        const std::string trace = dir + "/clock" + std::to_string(i) + ".jsonl";
        const AppRun run = runAppUnseeded({"--data-dir", dir + "/data", "--frames", "3", "--trace-every", "1",
                                           "--trace", trace, "--verbose"}, trace);
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const std::set<json> seeds = seedsOf(run);
        ASSERT_EQ(seeds.size(), 1u) << "every record holds the run's one seed";
        clockSeeds.push_back(*seeds.begin());
        EXPECT_NE(run.stderrText.find("seed: " + clockSeeds.back().dump() + " (from the clock)"), std::string::npos)
            << run.stderrText;
    }
    EXPECT_NE(clockSeeds[0], clockSeeds[1]);

    // Given on the command line, or by a scenario's seed step: the same run either way.
    writeFile(dir + "/seeded.json", R"([{"at": 0, "seed": 99}, {"at": 1, "snapshot": "one"}])");
    const AppRun byOption = runAppUnseeded({"--data-dir", dir + "/a", "--seed", "99", "--scenario", dir + "/seeded.json",
                                            "--trace", dir + "/a.jsonl"}, dir + "/a.jsonl");
    const AppRun byStep = runAppUnseeded({"--data-dir", dir + "/b", "--scenario", dir + "/seeded.json", "--trace",
                                          dir + "/b.jsonl"}, dir + "/b.jsonl");
    ASSERT_EQ(byStep.exitCode, 0) << byStep.stderrText;
    EXPECT_EQ(seedsOf(byStep), std::set<json>{99});
    EXPECT_EQ(withoutLogs(byOption.trace), withoutLogs(byStep.trace));
}

TEST(Launch, ARecordedSessionReplaysToTheSameTrace) {
    const std::string dir = freshDir("record");
    // Menus by name, a drink tipped out and shaken full, a swipe with a finger and one with the
    // mouse, the back key: everything the recording must carry as raw input.
    writeFile(dir + "/play.json", R"([
        {"at": 0.3, "tap": "playButton"}, {"at": 1.0, "tap": "Drink_00"},
        {"at": 4.0, "accel": [0.3, 0.95, 0]}, {"at": 7.0, "accel": [0, -1, 0]}, {"at": 7.3, "shake": true},
        {"at": 7.8, "key": "Space"},
        {"at": 8.2, "drag": {"from": [60, 600], "to": [300, 300], "seconds": 0.25}},
        {"at": 8.8, "drag": {"from": [300, 600], "to": [60, 500], "seconds": 0.2}, "mouse": true},
        {"at": 9.5, "key": "Escape"}, {"at": 10.0, "quit": true}])");
    // No interstitial takes the game's input on the way in.
    const std::vector<std::string> common{"--trace-every", "15", "--size", "360x640", "--fps", "50", "--ads", "fill=0"};
    std::vector<std::string> live{"--data-dir", dir + "/live", "--scenario", dir + "/play.json", "--record",
                                  dir + "/session.json", "--trace", dir + "/live.jsonl"};
    live.insert(live.end(), common.begin(), common.end());
    const AppRun played = runAppUnseeded(live, dir + "/live.jsonl");
    ASSERT_EQ(played.exitCode, 0) << played.stderrText;

    const json session = json::parse(readFile(dir + "/session.json"));
    std::set<std::string> actions;
    for (const auto& step : session)
        for (const auto& [key, value] : step.items())
            if (key != "at" && key != "mouse" && key != "pos" && key != "finger" && key != "button") actions.insert(key);
    EXPECT_EQ(actions, (std::set<std::string>{"seed", "view", "dt", "accel", "pointer", "keyDown", "keyUp", "quit"}))
        << "a recording holds raw input only";
    EXPECT_EQ(session.front(), (json{{"at", 0}, {"seed", played.trace.front()["seed"]}}));

    // Played back at another size and frame rate on a fresh store: the recording says both.
    const AppRun replayed = runAppUnseeded({"--data-dir", dir + "/replay", "--scenario", dir + "/session.json",
                                            "--trace", dir + "/replay.jsonl", "--trace-every", "15", "--ads", "fill=0"},
                                           dir + "/replay.jsonl");
    ASSERT_EQ(replayed.exitCode, 0) << replayed.stderrText;
    ASSERT_GT(played.trace.size(), 5u);
    EXPECT_EQ(withoutLogs(played.trace), withoutLogs(replayed.trace));
    std::vector<std::string> scenes;
    for (const auto& r : played.trace)
        for (const auto& s : r["scenes"]) scenes.push_back(s);
    EXPECT_EQ(scenes, (std::vector<std::string>{"Select", "Game", "Start"})) << "the session went somewhere";
    EXPECT_GT(played.trace.back()["coins"].get<double>(), 0.0) << "the tipped-out drink paid";
}

TEST(Launch, AWindowBeyondThePhoneShapesShowsThePictureAtOneScaleBetweenBars) {
    // The picture at its own size, and in a window wider than 3:4 and one taller than 2:5: the same
    // pixels, centred.
    struct Case {
        std::string window, picture;
        int x, y;  // where the picture lies in the window
    };
    const std::vector<Case> cases = {{"1280x720", "540x720", 370, 0}, {"540x1500", "540x1350", 0, 75}};
    const std::string dir = freshDir("letterbox");
    auto shot = [&](const std::string& size, const std::string& name) {
        const std::string file = dir + "/" + name + ".png";
        const AppRun run = runApp({"--data-dir", dir + "/" + name, "--size", size, "--scene", "Game", "--drink", "2",
                                   "--seconds", "1", "--screenshot", file});
        EXPECT_EQ(run.exitCode, 0) << run.stderrText;
        return IMG_Load(file.c_str());
    };
    for (const Case& c : cases) {
        SDL_Surface* whole = shot(c.window, "w" + c.window);
        SDL_Surface* picture = shot(c.picture, "p" + c.picture);
        ASSERT_TRUE(whole && picture) << IMG_GetError();
        SDL_Surface* a = SDL_ConvertSurfaceFormat(whole, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_Surface* b = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ABGR8888, 0);
        auto px = [](SDL_Surface* s, int x, int y) {
            return *reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4);
        };
        // The rasteriser rounds a few edge pixels of a shape differently at another offset.
        long differing = 0, far = 0;
        for (int y = 0; y < b->h; ++y)
            for (int x = 0; x < b->w; ++x) {
                const Uint32 p = px(a, c.x + x, c.y + y), q = px(b, x, y);
                differing += p != q;
                for (int shift = 0; shift < 32; shift += 8)
                    far += std::abs(static_cast<int>((p >> shift) & 255u) - static_cast<int>((q >> shift) & 255u)) > 16;
            }
        EXPECT_EQ(far, 0) << c.window << ": the picture inside is the picture at its own size";
        EXPECT_LE(differing, b->w * b->h / 1000) << c.window;
        // The bars: one colour, on both sides.
        const Uint32 bar = px(a, 0, 0);
        for (const auto& [x, y] : {std::pair{a->w - 1, a->h - 1}, std::pair{c.x > 0 ? c.x / 2 : a->w / 2, c.y > 0 ? c.y / 2 : a->h / 2}})
            EXPECT_EQ(px(a, x, y), bar) << c.window << " at " << x << "," << y;
        for (SDL_Surface* s : {whole, picture, a, b}) SDL_FreeSurface(s);
    }
}
