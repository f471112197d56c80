// The drawing of the real game, in process: the economical drawing gives the same picture as the
// plain one (every quad blended and uncut, the drink's body as triangles), and a steady frame makes
// no heap allocation anywhere in the process.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/render/render_system.h"
#include "scenarios/in_process_game.h"
#include "support/count_malloc.h"

namespace {

using nlohmann::json;
using scenario_test::InProcessGame;

struct View {
    const char* name;
    const char* scene;
    json steps;
    int frames;  // run before looking: past the first pour and the scenario
};

json dropEleven() {
    json s = json::array({{{"at", 2.9}, {"tap", "f_button"}}});
    for (int i = 0; i < 11; ++i) s.push_back({{"at", 3.0 + 0.1 * i}, {"tap", "ice"}});
    s.push_back({{"at", 4.3}, {"tap", "f_button"}});
    return s;
}

json turned(json steps, double degrees) {
    const double r = degrees * 3.14159265358979 / 180.0;
    steps.push_back({{"at", 4.5}, {"accel", {std::sin(r), -std::cos(r), 0.0}}});
    return steps;
}

const json kNoGlass = json::array({{{"at", 2.9}, {"tap", "g_butoon"}}, {{"at", 3.2}, {"tap", "clearButton"}},
                                   {{"at", 3.5}, {"tap", "g_butoon"}}});

std::vector<View> views() {
    return {
        {"Start", "Start", json::array(), 90},
        {"Select", "Select", json::array(), 90},
        {"GameNoGlass", "Game", kNoGlass, 420},
        {"GameGlassUpright", "Game", json::array(), 420},
        {"GameGlassUprightEleven", "Game", dropEleven(), 480},
        {"GameGlassTurned60Eleven", "Game", turned(dropEleven(), 60.0), 480},
    };
}

class SamePicture : public testing::TestWithParam<View> {};

// The two ways differ only where rounding does: a pixel's channel by a little, and a few edge pixels.
TEST_P(SamePicture, EconomicalDrawingMatchesThePlainOne) {
    const View& v = GetParam();
    InProcessGame game(v.scene, 0, v.steps.dump());
    game.frames(v.frames);
    eng::RenderSystem& render = game.render();
    render.plainDrawing = true;
    render.drawFrame(game.engine());
    const auto plain = game.pixels();
    if (const char* dir = std::getenv("QUAFFORA_PICTURES")) game.savePng(std::string(dir) + "/" + v.name + "_plain.png");
    const eng::RenderStats plainStats = render.lastFrameStats();
    render.plainDrawing = false;
    render.drawFrame(game.engine());
    const auto fast = game.pixels();
    if (const char* dir = std::getenv("QUAFFORA_PICTURES")) game.savePng(std::string(dir) + "/" + v.name + ".png");
    ASSERT_EQ(plain.size(), fast.size());

    long off = 0, far = 0;
    int worst = 0;
    for (size_t i = 0; i < plain.size(); ++i) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d = std::max(d, std::abs(static_cast<int>((plain[i] >> shift) & 255u) - static_cast<int>((fast[i] >> shift) & 255u)));
        if (d > 0) ++off;
        if (d > 12) ++far;
        worst = std::max(worst, d);
    }
    const double share = static_cast<double>(far) / static_cast<double>(plain.size());
    std::printf("%s: %ld pixels differ, %ld by more than 12 (%.4f%%), at most %d\n", v.name, off, far, share * 100.0, worst);
    EXPECT_LE(share, 0.001) << "more than a thousandth of the pixels differ by more than 12 in a channel";
    EXPECT_GT(render.lastFrameStats().unblended, 0) << "opaque pictures are copied without blending";
    EXPECT_EQ(plainStats.unblended, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, SamePicture, testing::ValuesIn(views()),
                         [](const testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

class SteadyFrame : public testing::TestWithParam<View> {};

// The count sees what a library allocates, not only operator new.
TEST(SteadyFrameCounter, SeesAllocationsInsideSdl) {
    malloc_count::allocations = 0;
    malloc_count::counting = true;
    void* p = SDL_malloc(64);
    malloc_count::counting = false;
    SDL_free(p);
    EXPECT_EQ(malloc_count::allocations.load(), 1);
}

// Counted at the malloc level for the whole process (SDL's drawing included), after a warm-up that
// has loaded every picture and text the view shows.
TEST_P(SteadyFrame, MakesNoHeapAllocation) {
    const View& v = GetParam();
    InProcessGame game(v.scene, 0, v.steps.dump());
    game.frames(v.frames + 120);
    long drawing = 0;
    game.beforeDrawing = [&] { drawing -= malloc_count::allocations.load(); };
    game.afterDrawing = [&] { drawing += malloc_count::allocations.load(); };
    malloc_count::allocations = 0;
    malloc_count::counting = true;
    game.frames(120);
    malloc_count::counting = false;
    const long whole = malloc_count::allocations.load();
    game.beforeDrawing = nullptr;
    game.afterDrawing = nullptr;
    EXPECT_EQ(drawing, 0) << "heap allocations while drawing 120 steady frames";
    EXPECT_EQ(whole, 0) << "heap allocations in 120 steady frames, the whole process";
}

std::vector<View> steadyViews() {
    std::vector<View> out;
    for (const View& v : views())
        if (std::string(v.name) != "GameGlassUpright" && std::string(v.name) != "GameNoGlass") out.push_back(v);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Views, SteadyFrame, testing::ValuesIn(steadyViews()),
                         [](const testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

}  // namespace
