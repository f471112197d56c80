// What a player sees: screenshots of the real app, read back pixel by pixel in the places the
// trace's "boxes" give, checking that labels keep to their plates and strips, lists to their
// frames, and hints to the room they are given.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    float lum() const { return (0.299f * r + 0.587f * g + 0.114f * b) / 255.f; }
};

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    Box grown(int dx, int dy) const { return {x - dx, y - dy, w + 2 * dx, h + 2 * dy}; }
};

class Picture {
public:
    explicit Picture(const std::string& file) {
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> loaded(IMG_Load(file.c_str()), SDL_FreeSurface);
        if (!loaded) return;
        surface_.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_ ? surface_->w : 0; }
    int height() const { return surface_ ? surface_->h : 0; }
    Rgb at(int x, int y) const {
        x = std::clamp(x, 0, width() - 1);
        y = std::clamp(y, 0, height() - 1);
        const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    /// The bounding box of the pixels of `area` that `ink` accepts (w = 0 when there are none),
    /// and how many there are.
    template <class F>
    Box inkBox(const Box& area, F ink, int* count = nullptr) const {
        int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1, n = 0;
        for (int y = std::max(0, area.y); y < std::min(height(), area.bottom()); ++y)
            for (int x = std::max(0, area.x); x < std::min(width(), area.right()); ++x)
                if (ink(at(x, y))) {
                    ++n;
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
                }
        if (count) *count = n;
        return n ? Box{x0, y0, x1 - x0 + 1, y1 - y0 + 1} : Box{};
    }

private:
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface_{nullptr, SDL_FreeSurface};
};

bool near(const Rgb& p, const Rgb& c, int tolerance) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

struct Shot {
    AppRun run;
    json record;  // the trace record taken with the screenshot
    std::unique_ptr<Picture> picture;

    /// The box of the first element whose path ends with `suffix`; w = 0 when none is drawn.
    Box box(const std::string& suffix) const {
        for (const auto& [path, b] : record["boxes"].items())
            if (path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0)
                return {static_cast<int>(b[0].get<double>() + 0.5), static_cast<int>(b[1].get<double>() + 0.5),
                        static_cast<int>(b[2].get<double>() + 0.5), static_cast<int>(b[3].get<double>() + 0.5)};
        return {};
    }
    std::vector<std::string> paths(const std::string& part) const {
        std::vector<std::string> out;
        for (const auto& [path, b] : record["boxes"].items())
            if (path.find(part) != std::string::npos) out.push_back(path);
        return out;
    }
};

// Plays `steps`, then at `at` takes a trace record with the boxes and a screenshot of that frame.
Shot shoot(const std::string& tag, json steps, double at, std::vector<std::string> extra) {
    const std::string dir = freshDir("layout-" + tag);
    steps.push_back({{"at", at}, {"snapshot", "shot"}});
    steps.push_back({{"at", at}, {"screenshot", dir + "/shot.png"}});
    steps.push_back({{"at", at}, {"quit", true}});
    std::vector<std::string> args{"--scenario", scenarioIn(dir, steps.dump()), "--trace-boxes"};
    args.insert(args.end(), extra.begin(), extra.end());
    Shot s;
    s.run = runIn(dir, args);
    s.record = recordLabelled(s.run, "shot");
    s.picture = std::make_unique<Picture>(dir + "/shot.png");
    return s;
}

#define ASSERT_SHOT(s)                                          \
    ASSERT_EQ((s).run.exitCode, 0) << (s).run.stderrText;       \
    ASSERT_TRUE((s).record.is_object()) << "no record was taken"; \
    ASSERT_TRUE((s).picture->ok()) << "no screenshot was saved"

bool inside(const Box& inner, const Box& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() && inner.bottom() <= outer.bottom();
}

::testing::AssertionResult inkInside(const Box& ink, const Box& room) {
    if (ink.w == 0) return ::testing::AssertionFailure() << "no ink at all";
    if (inside(ink, room)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ink at [" << ink.x << ", " << ink.y << ", " << ink.w << ", " << ink.h
                                         << "] leaves [" << room.x << ", " << room.y << ", " << room.w << ", "
                                         << room.h << "]";
}

const Rgb kPlateText{0xFF, 0xF3, 0xD6};

// A balance of many digits stays on one line inside the coin plate, on both screens that show it.
TEST(LayoutShots, ALongBalanceStaysOnOneLineInsideTheCoinPlate) {
    for (const char* scene : {"Game", "Select"}) {
        for (const char* coins : {"12345678", "1234567890"}) {
            SCOPED_TRACE(std::string(scene) + " " + coins);
            const Shot s = shoot(std::string("coins-") + scene + coins, json::array(), 0.3,
                                 {"--scene", scene, "--set-string", std::string("Scores=") + coins});
            ASSERT_SHOT(s);
            const Box plate = s.box("CoinPlate");
            const Box coin = s.box("CoinPlate/Coin");
            // The number's room: right of the coin, inside the plate's rim.
            const Box room{coin.right(), plate.y, plate.right() - coin.right(), plate.h};
            // Looked for right of the plate too, where overflowing digits would go (up to the
            // game's coins button, which has white of its own).
            const Box next = s.box("Canvas/CoinsButton");
            const int beyond = next.w > 0 ? next.x - room.right() - 1 : 30;
            const Box ink = s.picture->inkBox({room.x, room.y, room.w + beyond, room.h},
                                              [](const Rgb& p) { return near(p, kPlateText, 40); });
            EXPECT_TRUE(inkInside(ink, room.grown(-2, 0)));
            EXPECT_LT(ink.h, plate.h / 2) << "one line of digits";
            EXPECT_GT(ink.w, room.w / 3) << "all the digits are there";
        }
    }
}

// The glass panel's list scrolls inside the frame's rim: the rim along the bottom keeps the
// frame's own colours, and no glass icon (their drinks are orange) is drawn over it.
TEST(LayoutShots, AShopListNeverDrawsOverItsPanelsBottomBorder) {
    const Shot s = shoot("list-rim", json::array({{{"at", 0.3}, {"tap", "g_butoon"}}}), 1.0, {"--scene", "Game", "--drink", "0"});
    ASSERT_SHOT(s);
    const Box panel = s.box("Shop/GlassPanel");
    const Box viewport = s.box("Shop/GlassPanel/Viewport");
    ASSERT_GT(panel.w, 0);
    ASSERT_GT(viewport.h, 0) << "the list has a viewport of its own";
    EXPECT_GE(panel.bottom() - viewport.bottom(), 5) << "the viewport stops above the rim";
    int orange = 0;
    const Box rim{panel.x + 8, viewport.bottom(), panel.w - 16, panel.bottom() - viewport.bottom()};
    s.picture->inkBox(rim, [](const Rgb& p) { return p.r > 200 && p.g > 110 && p.g < 210 && p.b < 110; }, &orange);
    EXPECT_EQ(orange, 0) << "a glass icon is drawn over the frame's bottom rim";
}

// Tipped empty, the shake hint shows; with the additive panel open it moves left of the panel
// and is drawn whole there.
TEST(LayoutShots, TheShakeHintIsNotCutOffByAnOpenShopPanel) {
    for (const char* lang : {"English", "Russian"}) {
        SCOPED_TRACE(lang);
        // Poured by 3.2 s, tipped out by 9 s, upright again with the glass empty.
        const json steps = json::array({
            {{"at", 3.5}, {"accel", {1, 0, 0}}},
            {{"at", 9.2}, {"accel", {0, -1, 0}}},
            {{"at", 9.4}, {"tap", "f_button"}},
        });
        // At 10.4 s the hint's pulse is at its brightest.
        const Shot s = shoot(std::string("shake-") + lang, steps, 10.4, {"--scene", "Game", "--drink", "0", "--lang", lang});
        ASSERT_SHOT(s);
        ASSERT_EQ(s.record["hint"]["shown"], true);
        ASSERT_EQ(s.record["panel"], "fruit_openned");
        const Box hint = s.box("Canvas/shakeText");
        const Box panel = s.box("Shop/FruitPanel");
        ASSERT_GT(hint.w, 0);
        EXPECT_LE(hint.right(), panel.x) << "the hint's room ends where the panel begins";
        const Box ink = s.picture->inkBox(hint, [](const Rgb& p) { return p.r > 245 && p.g > 245 && p.b > 245; });
        EXPECT_TRUE(inkInside(ink, hint));
        EXPECT_GT(ink.w, hint.w / 3) << "the whole word is drawn";
        EXPECT_LT(ink.right(), panel.x);
    }
}

// The desktop key hint sits on a dark plate high in the glass, under the coins and between the
// button columns, where it hides nothing of a last sip; it reads over the whitest drink: milk.
TEST(LayoutShots, TheKeyHintReadsOverWhiteMilkClearOfTheButtonsAndTheLastSip) {
    struct Case {
        const char* name;
        std::vector<std::string> extra;
    };
    const Case cases[] = {
        {"banner", {"--ads", "fill=1,latency=0"}},
        {"no-banner", {"--ads", "fill=0"}},
        {"russian-small", {"--ads", "fill=1,latency=0", "--lang", "Russian", "--size", "360x640"}},
        // The first Russian line wraps once at the smallest text size at this size.
        {"russian", {"--ads", "fill=1,latency=0", "--lang", "Russian"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> extra{"--scene", "Game", "--drink", "4"};
        extra.insert(extra.end(), c.extra.begin(), c.extra.end());
        const Shot s = shoot(std::string("keys-") + c.name, json::array(), 1.0, extra);
        ASSERT_SHOT(s);
        const Box plate = s.box("DesktopHintPlate");
        const Box label = s.box("DesktopHintPlate/DesktopHint");
        ASSERT_GT(plate.w, 0);
        const int banner = s.record["ads"]["banner"]["height"].get<int>();
        EXPECT_EQ(banner > 0, std::string(c.name) != "no-banner");
        EXPECT_GE(plate.y, s.box("Canvas/CoinPlate").bottom()) << "under the coins";
        EXPECT_GE(plate.x, s.box("Canvas/CamSwitch").right()) << "clear of the left buttons";
        EXPECT_LE(plate.right(), s.box("Canvas/Shop/f_button").x) << "clear of the right buttons";
        EXPECT_LT(plate.bottom(), s.picture->height() / 4) << "high in the glass, far above the last sip";
        // Light ink on a dark ground, clear of the plate's round corners, a third of its height
        // (the milk around it is white too).
        int light = 0, dark = 0, all = 0;
        const Box ink = s.picture->inkBox(label, [](const Rgb& p) { return p.lum() > 0.75f; }, &light);
        s.picture->inkBox(label, [](const Rgb& p) { return p.lum() < 0.3f; }, &dark);
        s.picture->inkBox(label, [](const Rgb&) { return true; }, &all);
        EXPECT_TRUE(inkInside(ink, plate.grown(-plate.h / 3, 0)));
        EXPECT_GT(light, 50) << "the keys are written";
        EXPECT_GT(dark, all / 2) << "on a dark ground";
    }
}

// The drink names on the selection screen's strips, "Sparkling water" the longest of them, keep
// inside their strips in both languages.
TEST(LayoutShots, ADrinksNameStaysInsideItsStrip) {
    for (const char* lang : {"English", "Russian"}) {
        SCOPED_TRACE(lang);
        const Shot s = shoot(std::string("names-") + lang, json::array({{{"at", 0.2}, {"tap", "ButtonRight"}}}), 1.2,
                             {"--scene", "Select", "--lang", lang});
        ASSERT_SHOT(s);
        // The strip of the drink's frame: x 20–280, y 236–332 of its 300×360 artwork; the ink
        // keeps a little way in from its ends.
        const Box frame = s.box("/Drink_11");
        ASSERT_GT(frame.w, 0);
        const Box strip{frame.x + frame.w * 20 / 300, frame.y + frame.h * 236 / 360, frame.w * 260 / 300,
                        frame.h * 96 / 360};
        const Box ink = s.picture->inkBox(strip.grown(strip.h / 2, strip.h / 6),
                                          [](const Rgb& p) { return p.lum() < 0.3f && p.r > p.b; });
        EXPECT_TRUE(inkInside(ink, strip.grown(-strip.h / 16, 0)));
        EXPECT_GT(ink.w, strip.w / 3);
    }
}

// Every additive's strip carries its name, a locked one's too: its lock and price keep to the picture.
TEST(LayoutShots, TheAdditivesNameBarsCarryTheirNames) {
    for (const char* lang : {"English", "Russian"}) {
        SCOPED_TRACE(lang);
        const Shot s = shoot(std::string("additives-") + lang, json::array({{{"at", 0.3}, {"tap", "f_button"}}}), 1.0,
                             {"--scene", "Game", "--drink", "0", "--lang", lang});
        ASSERT_SHOT(s);
        int named = 0;
        for (const std::string& path : s.paths("FruitPanel/Viewport/Content/")) {
            if (path.size() < 5 || path.compare(path.size() - 5, 5, "/Name") != 0) continue;
            const std::string button = path.substr(0, path.size() - 5);
            SCOPED_TRACE(button);
            const Box bar = s.box(path);
            int ink = 0;
            const Box drawn = s.picture->inkBox(bar.grown(4, 4), [](const Rgb& p) { return p.lum() < 0.35f && p.r > p.b; }, &ink);
            EXPECT_GT(ink, 10) << "the bar is not empty";
            EXPECT_TRUE(inkInside(drawn, bar.grown(3, 2)));
            ++named;
        }
        EXPECT_EQ(named, 5) << "the additives of drink 0, unlocked and locked";
    }
}

// A list that skips glass 6 ends with its last button: scrolled as far as it goes, the last
// glass sits at the bottom of the view, with no empty row under it.
TEST(LayoutShots, TheGlassListEndsWithItsLastGlass) {
    const json steps = json::array({
        {{"at", 0.3}, {"tap", "g_butoon"}},
        {{"at", 0.6}, {"drag", {{"from", {377, 600}}, {"to", {377, 150}}, {"seconds", 0.3}}}},
    });
    const Shot s = shoot("glass-end", steps, 2.5, {"--scene", "Game", "--drink", "11"});
    ASSERT_SHOT(s);
    const Box viewport = s.box("Shop/GlassPanel/Viewport");
    Box last;
    for (const std::string& path : s.paths("GlassPanel/Viewport/Content/glass_")) {
        if (path.find('/', path.find("glass_")) != std::string::npos) continue;
        const Box b = s.box(path);
        if (b.bottom() > last.bottom()) last = b;
    }
    ASSERT_GT(last.h, 0);
    // Below the last glass: the list's bottom padding, not another row.
    EXPECT_LE(viewport.bottom() - last.bottom(), last.h / 4) << "an empty row ends the list";
    int drawn = 0;
    s.picture->inkBox(last, [](const Rgb& p) { return p.lum() > 0.5f; }, &drawn);
    EXPECT_GT(drawn, 20) << "the last glass is in view";
}

// The additive tab shows its lit plate while its panel is open, not a blank square.
TEST(LayoutShots, TheOpenAdditiveTabShowsItsPlate) {
    const Shot s = shoot("tab", json::array({{{"at", 0.3}, {"tap", "f_button"}}}), 1.0, {"--scene", "Game", "--drink", "0"});
    ASSERT_SHOT(s);
    const Box tab = s.box("Shop/f_button");
    int white = 0, gold = 0;
    s.picture->inkBox(tab, [](const Rgb& p) { return p.r > 250 && p.g > 250 && p.b > 250; }, &white);
    s.picture->inkBox(tab, [](const Rgb& p) { return p.r > 200 && p.g > 140 && p.b < 90; }, &gold);
    EXPECT_LT(white, tab.w * tab.h / 5) << "a white square";
    EXPECT_GT(gold, tab.w * tab.h / 5) << "the gold plate of an open tab";
}

}  // namespace
