// The drawing of the real game, in process: the economical drawing gives the same picture as the
// plain one (every quad blended and uncut, the drink's body as triangles), and a steady frame makes
// no heap allocation anywhere in the process. QUAFFORA_PICTURES=DIR saves the frames looked at.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/ui/graphic.h"
#include "game/drink/drink.h"
#include "game/drink/pour_stream.h"
#include "game/drink/thing.h"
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
    int drink = 0;  // 0: a see-through drink with a head of foam; 3: an opaque one with a meniscus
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
        {"StartFadingIn", "Start", json::array(), 3},  // under the veil a loaded scene fades in from
        {"Select", "Select", json::array(), 90},
        {"GameNoGlass", "Game", kNoGlass, 420},
        {"GameGlassUpright", "Game", json::array(), 420},
        {"GameGlassUprightEleven", "Game", dropEleven(), 480},
        {"GameGlassTurned60Eleven", "Game", turned(dropEleven(), 60.0), 480},
        {"GameOpaqueDrinkUpright", "Game", json::array(), 420, 3},
        {"GameOpaqueDrinkTurned60Eleven", "Game", turned(dropEleven(), 60.0), 480, 3},
        // Turned over at 9 s: the glass pours out over the rim (its stream and drops flying, a
        // head and bubbles on the lager) for about 3.5 s, across the frames counted from 9.5 s.
        {"GamePouring90", "Game", json::array({{{"at", 9.0}, {"accel", {1.0, 0.0, 0.0}}}}), 300},
    };
}

class SamePicture : public testing::TestWithParam<View> {};

// The two ways differ only where rounding does: a pixel's channel by a little, and a few edge pixels.
TEST_P(SamePicture, EconomicalDrawingMatchesThePlainOne) {
    const View& v = GetParam();
    InProcessGame game(v.scene, v.drink, v.steps.dump());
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
    // The edge pixels count most where a turned surface crosses the whole glass, from the floor
    // above the banner to the rim: its two drawings round it differently along the way.
    EXPECT_LE(share, 0.0012) << "more than 1.2 thousandths of the pixels differ by more than 12 in a channel";
    EXPECT_GT(render.lastFrameStats().unblended, 0) << "opaque pictures are copied without blending";
    EXPECT_EQ(plainStats.unblended, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, SamePicture, testing::ValuesIn(views()),
                         [](const testing::TestParamInfo<View>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A view at one of the window sizes the game is measured at.
struct SizedView {
    View view;
    int width, height;
};

class SteadyFrame : public testing::TestWithParam<SizedView> {};

// Runs on, undrawn, until no thing in the drink has moved for half a second (at most 18 s more;
// in a turned glass the heap never quite stops), then two seconds drawn again, so every picture
// the view shows is made before the count.
void settleThings(InProcessGame& game) {
    std::vector<eng::Vec3> last;
    int still = 0;
    game.engine().setDrawing(false);
    for (int i = 0; i < 1080 && still < 30; ++i) {
        std::vector<eng::Vec3> now;
        for (const Thing* t : game.engine().findComponents<Thing>()) now.push_back(t->object().position());
        still = now == last ? still + 1 : 0;
        last = std::move(now);
        game.frame();
    }
    game.engine().setDrawing(true);
    game.frames(120);
}

// The count sees what a library allocates, not only operator new.
TEST(SteadyFrameCounter, SeesAllocationsInsideSdl) {
    malloc_count::allocations = 0;
    malloc_count::counting = true;
    void* p = SDL_malloc(64);
    malloc_count::counting = false;
    SDL_free(p);
    EXPECT_EQ(malloc_count::allocations.load(), 1);
}

struct SteadyCounts {
    long drawing = 0, whole = 0, pictures = 0;
    int stream = 0;  // particles of the stream alive at the end
    float bandwidth = 0.f;
};

// Plays the view to steady and counts 120 frames; `particles` off leaves the liquid's particle
// pictures out (their objects inactive), all else the same.
SteadyCounts countSteadyFrames(const SizedView& sized, bool particles) {
    const View& v = sized.view;
    InProcessGame game(v.scene, v.drink, v.steps.dump(), sized.width, sized.height);
    game.frames(v.frames + 120);
    // Eleven things settle as a heap, which can creep for a while (from the pile's first shape,
    // not from anything drawn): steady means they have stopped.
    settleThings(game);
    if (!particles)
        game.engine().forEachObject([](eng::SceneObject& o) {
            if (o.name() == "Stream" || o.name() == "CausedBubbles" || o.name() == "FoamHead") o.setActive(false);
        });
    SteadyCounts c;
    game.beforeDrawing = [&] { c.drawing -= malloc_count::allocations.load(); };
    game.afterDrawing = [&] {
        c.drawing += malloc_count::allocations.load();
        c.pictures += game.render().lastFrameStats().picturesMade;
    };
    malloc_count::allocations = 0;
    malloc_count::counting = true;
    game.frames(120);
    malloc_count::counting = false;
    c.whole = malloc_count::allocations.load();
    game.beforeDrawing = nullptr;
    game.afterDrawing = nullptr;
    if (const Drink* d = game.engine().findComponent<Drink>(); d && d->waterline) {
        c.bandwidth = d->bandwidth;
        if (const auto* s = d->waterline->getComponent<PourStream>()) c.stream = s->alive();
    }
    return c;
}

// Counted at the malloc level for the whole process (SDL's drawing included), after a warm-up that
// has loaded every picture and text the view shows; and no picture is made again (scaled, turned or
// tinted as it shows) once the view is steady: what one frame draws fits in the picture cache at
// every size. A pouring glass is not steady as a whole (its surface moves every frame); there the
// stream, its drops, the bubbles and the head running through it add no allocation and no picture.
TEST_P(SteadyFrame, MakesNoHeapAllocationAndNoPicture) {
    const SteadyCounts c = countSteadyFrames(GetParam(), true);
    if (std::string(GetParam().view.name) == "GamePouring90") {
        EXPECT_GT(c.bandwidth, 0.f) << "the frames looked at were pouring ones";
        EXPECT_GT(c.stream, 20) << "with the stream running to the end";
        const SteadyCounts without = countSteadyFrames(GetParam(), false);
        EXPECT_EQ(c.drawing, without.drawing) << "heap allocations of the particles' drawing";
        EXPECT_EQ(c.whole, without.whole) << "heap allocations of the particles in 120 pouring frames";
        EXPECT_EQ(c.pictures, without.pictures) << "pictures made by the particles";
        return;
    }
    EXPECT_EQ(c.drawing, 0) << "heap allocations while drawing 120 steady frames";
    EXPECT_EQ(c.whole, 0) << "heap allocations in 120 steady frames, the whole process";
    EXPECT_EQ(c.pictures, 0) << "pictures made in 120 steady frames";
}

std::vector<SizedView> steadyViews() {
    std::vector<SizedView> out;
    const int sizes[][2] = {{360, 640}, {540, 960}, {1080, 1920}, {1440, 2560}};
    for (const View& v : views())
        if (std::string(v.name).find("Eleven") != std::string::npos || std::string(v.scene) != "Game" ||
            std::string(v.name) == "GamePouring90")
            for (const auto& s : sizes)
                // The art's own size for every view, every size for the menus, and the smallest
                // and the largest for the turned drink (a frame there takes long here).
                if ((s[0] == 540 || std::string(v.name) == "Start" || std::string(v.name) == "Select" ||
                     std::string(v.name) == "GamePouring90" ||
                     std::string(v.name) == "GamePouring90" ||
                     (std::string(v.name) == "GameGlassTurned60Eleven" && s[0] != 1080)))
                    out.push_back({v, s[0], s[1]});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Views, SteadyFrame, testing::ValuesIn(steadyViews()),
                         [](const testing::TestParamInfo<SizedView>& info) {
                             return std::string(info.param.view.name) + "_" + std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace

namespace {

int channel(std::uint32_t px, int shift) { return static_cast<int>((px >> shift) & 255u); }

// The surface band of a clear drink is one even line across the glass: no part of it is brighter
// than the band on either side of it (where two pieces of the band overlapped, a square showed).
TEST(Meniscus, IsEvenAcrossTheGlass) {
    // Drunk down to a level clear of the buttons, then upright again.
    const double s = std::sin(70.0 * 3.14159265358979 / 180.0), c = std::cos(70.0 * 3.14159265358979 / 180.0);
    const json steps = json::array({{{"at", 2.8}, {"accel", {s, -c, 0.0}}}, {{"at", 8.0}, {"accel", {0.0, -1.0, 0.0}}}});
    InProcessGame game("Game", 3, steps.dump());
    game.frames(600);
    if (const char* dir = std::getenv("QUAFFORA_PICTURES")) game.savePng(std::string(dir) + "/meniscus.png");
    const auto px = game.pixels();
    const int w = game.width(), h = game.height();
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; };
    // The band's bright core: up the middle column from the liquid near the bottom to where the
    // liquid ends, then the brightest row about there.
    auto sum = [&](int x, int y) { return channel(at(x, y), 0) + channel(at(x, y), 8) + channel(at(x, y), 16); };
    const std::uint32_t liquid = at(w / 2, h - 160);
    int top = h - 160;
    while (top > 0 && std::abs(sum(w / 2, top) - sum(w / 2, h - 160)) < 40 && channel(at(w / 2, top), 16) >= channel(liquid, 16) - 30) --top;
    int line = 0, best = -1;
    for (int y = std::max(0, top - 20); y <= top + 20 && y < h; ++y)
        if (sum(w / 2, y) > best) {
            best = sum(w / 2, y);
            line = y;
        }
    ASSERT_GT(line, h / 2) << "the surface is low in the glass";
    // What the band adds to the liquid under it, column by column, in the rows of its core and
    // below it (above the surface the band lies over the picture behind the drink, whose own
    // lights would count).
    for (int dy = 0; dy <= 4; dy += 2) {
        const int y = line + dy;
        std::vector<int> added(static_cast<size_t>(w));
        for (int x = 0; x < w; ++x) added[static_cast<size_t>(x)] = channel(at(x, y), 0) - channel(at(x, std::min(h - 1, line + 40)), 0);
        // Inside the glass's walls.
        for (int x = 80; x + 80 < w; ++x) {
            const int around = (added[static_cast<size_t>(x - 14)] + added[static_cast<size_t>(x + 14)]) / 2;
            EXPECT_LE(added[static_cast<size_t>(x)] - around, 10) << "a brighter patch at x " << x << ", y " << y;
            if (added[static_cast<size_t>(x)] - around > 10) return;
        }
    }
}

}  // namespace

namespace {

// The liquid's surface edge, tilted, drawn alone over the cleared screen: every column that
// crosses it passes through pixels between the liquid's colour and the black behind it (a soft
// edge of a pixel or two), where the stepped edge of the body alone goes from one to the other at
// once.
struct EdgeCase {
    double degrees;
    int width, height;
};

class SoftEdge : public testing::TestWithParam<EdgeCase> {};

// Share of the columns crossing the edge in the middle of the screen with a pixel partly liquid.
double softColumns(InProcessGame& game, int& crossing) {
    game.render().drawFrame(game.engine());
    const auto px = game.pixels();
    const int w = game.width(), h = game.height();
    auto sum = [&](int x, int y) {
        const std::uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        return channel(p, 0) + channel(p, 8) + channel(p, 16);
    };
    crossing = 0;
    int soft = 0;
    for (int x = w / 5; x < w * 4 / 5; ++x) {
        // Down the column to the first pixel of liquid, the liquid's own sum a few pixels deeper.
        int y = 0;
        while (y + 4 < h && sum(x, y) == 0) ++y;
        if (y < 3 || y + 4 >= h) continue;
        const int liquid = sum(x, y + 3);
        if (liquid < 150) continue;
        ++crossing;
        bool partly = false;
        for (int k = y - 2; k <= y + 1; ++k) partly = partly || (sum(x, k) > liquid / 8 && sum(x, k) < liquid * 7 / 8);
        soft += partly;
    }
    return crossing > 0 ? static_cast<double>(soft) / crossing : 0.0;
}

TEST_P(SoftEdge, TheTiltedSurfaceFadesOutOverAPixelOrTwo) {
    const EdgeCase& c = GetParam();
    const double r = c.degrees * 3.14159265358979 / 180.0;
    const json steps = json::array({{{"at", 2.0}, {"accel", {std::sin(r), -std::cos(r), 0.0}}}});
    InProcessGame game("Game", 3, steps.dump(), c.width, c.height);
    game.frames(480);  // turned, and the wave the turn made has settled
    // Only the liquid's body and its edge are drawn, over black.
    eng::Renderer* edge = nullptr;
    game.engine().forEachObject([&](eng::SceneObject& o) {
        for (size_t i = 0; i < o.componentCount(); ++i) {
            eng::Component* c = o.componentAt(i);
            if (auto* g = dynamic_cast<eng::Graphic*>(c)) g->setEnabled(false);  // the screen's pictures and HUD
            if (auto* r = dynamic_cast<eng::Renderer*>(c)) {
                if (o.name() == "SoftEdge") edge = r;
                else if (o.name() != "Body") r->setEnabled(false);
            }
        }
    });
    ASSERT_NE(edge, nullptr);
    int crossing = 0;
    const double soft = softColumns(game, crossing);
    if (const char* dir = std::getenv("QUAFFORA_PICTURES"))
        game.savePng(std::string(dir) + "/soft_edge_" + std::to_string(c.width) + ".png");
    ASSERT_GT(crossing, game.width() / 3) << "the surface crosses the middle of the screen";
    EXPECT_GT(soft, 0.9) << "columns with a pixel partly liquid at the edge";
    // The same edge without its fade is stepped: the count above sees the difference.
    edge->setEnabled(false);
    EXPECT_LT(softColumns(game, crossing), 0.5) << "the body's own edge";
}

INSTANTIATE_TEST_SUITE_P(Tilts, SoftEdge,
                         testing::Values(EdgeCase{25.0, 540, 960}, EdgeCase{-40.0, 360, 640}, EdgeCase{12.0, 1080, 1920}),
                         [](const testing::TestParamInfo<EdgeCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
