// The picture on screens of every phone shape, read back from the real app's screenshots: no bars
// at the edges and every button in the notch-safe area, at 9:16, 9:19.5, 9:20 and 3:4; and a camera image
// turned a quarter (as most phones' back cameras deliver it) drawn without seams at every size.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// A screenshot's pixels as RGB bytes, top row first.
struct Screenshot {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;

    explicit Screenshot(const std::string& file) {
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> png(IMG_Load(file.c_str()), SDL_FreeSurface);
        if (!png) return;
        std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_RGB24, 0),
                                                                   SDL_FreeSurface);
        if (!s) return;
        w = s->w;
        h = s->h;
        rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
        for (int y = 0; y < h; ++y)
            std::memcpy(&rgb[static_cast<size_t>(y) * static_cast<size_t>(w) * 3],
                        static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, static_cast<size_t>(w) * 3);
    }
    int at(int x, int y, int channel) const {
        return rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3 + static_cast<size_t>(channel)];
    }
    bool dark(int x, int y) const { return at(x, y, 0) + at(x, y, 1) + at(x, y, 2) < 12; }
};

struct Shot {
    AppRun run;
    json record;
    std::unique_ptr<Screenshot> picture;
};

// The game headless at a size, after `steps`: the trace record (with every box) and the screenshot at `at`.
Shot shoot(const std::string& size, json steps, double at, std::vector<std::string> extra) {
    const std::string dir = freshDir("fit");
    steps.push_back({{"at", at}, {"snapshot", "shot"}});
    steps.push_back({{"at", at}, {"screenshot", dir + "/shot.png"}});
    steps.push_back({{"at", at}, {"quit", true}});
    std::vector<std::string> args{"--size", size, "--scenario", scenarioIn(dir, steps.dump()), "--trace-boxes"};
    args.insert(args.end(), extra.begin(), extra.end());
    Shot s;
    s.run = runIn(dir, args);
    s.record = recordLabelled(s.run, "shot");
    s.picture = std::make_unique<Screenshot>(dir + "/shot.png");
    return s;
}

// Share of an edge line (a row when `row`, else a column) that is black.
double darkShare(const Screenshot& p, bool row, int at) {
    const int n = row ? p.w : p.h;
    int dark = 0;
    for (int i = 0; i < n; ++i) dark += row ? p.dark(i, at) : p.dark(at, i);
    return static_cast<double>(dark) / n;
}

// The tall phones with a notch (a camera cut-out in the top edge) that the buttons keep clear of.
TEST(ScreenFit, EveryPhoneShapeIsFilledToItsEdgesWithEveryButtonInItsSafeArea) {
    struct Shape {
        const char* size;
        int top, right, bottom, left;  // the safe area's insets
    };
    const Shape shapes[] = {{"1080x1920", 0, 0, 0, 0},
                            {"1080x2340", 96, 0, 0, 0},
                            {"1080x2400", 130, 0, 0, 0},
                            {"768x1024", 0, 0, 0, 0},
                            {"1080x2400", 0, 0, 0, 0}};
    for (const Shape& shape : shapes) {
        const std::string insets = std::to_string(shape.top) + "," + std::to_string(shape.right) + "," +
                                   std::to_string(shape.bottom) + "," + std::to_string(shape.left);
        for (const char* scene : {"Start", "Select", "Game"}) {
            SCOPED_TRACE(std::string(scene) + " at " + shape.size + ", safe area less " + insets);
            const Shot s = shoot(shape.size, json::array(), 1.0, {"--scene", scene, "--drink", "2", "--safe-area", insets});
            ASSERT_EQ(s.run.exitCode, 0) << s.run.stderrText;
            ASSERT_TRUE(s.record.is_object());
            const Screenshot& p = *s.picture;
            ASSERT_GT(p.w, 0) << "no screenshot";
            // No bars: the outermost rows and columns, and the ones a bar's edge would leave, show the picture.
            for (int inset : {0, 2}) {
                EXPECT_LT(darkShare(p, true, inset), 0.5) << "a black row at the top, " << inset;
                EXPECT_LT(darkShare(p, true, p.h - 1 - inset), 0.5) << "a black row at the bottom, " << inset;
                EXPECT_LT(darkShare(p, false, inset), 0.5) << "a black column at the left, " << inset;
                EXPECT_LT(darkShare(p, false, p.w - 1 - inset), 0.5) << "a black column at the right, " << inset;
            }
            // Every pressable button that shows lies wholly in the safe area (the pages of a list beside
            // the one shown lie outside the list's frame, which clips them).
            const json& boxes = s.record["boxes"];
            auto clippedAway = [&](const std::string& name, const json& b) {
                for (size_t cut = name.find('/'); cut != std::string::npos; cut = name.find('/', cut + 1)) {
                    const std::string parent = name.substr(0, cut);
                    if (!boxes.contains(parent)) continue;
                    const json& f = boxes[parent];
                    if (b[0].get<double>() >= f[0].get<double>() + f[2].get<double>() ||
                        b[0].get<double>() + b[2].get<double>() <= f[0].get<double>())
                        return true;
                }
                return false;
            };
            int seen = 0;
            for (const json& path : s.record["buttons"]) {
                const std::string name = path.get<std::string>();
                if (!boxes.contains(name) || clippedAway(name, boxes[name])) continue;
                const json& b = boxes[name];
                const double x = b[0].get<double>(), y = b[1].get<double>(), w = b[2].get<double>(), h = b[3].get<double>();
                EXPECT_TRUE(x >= shape.left - 0.5 && y >= shape.top - 0.5 && x + w <= p.w - shape.right + 0.5 &&
                            y + h <= p.h - shape.bottom + 0.5)
                    << name << " at [" << x << ", " << y << ", " << w << ", " << h << "] leaves the safe area of "
                    << p.w << "x" << p.h;
                ++seen;
            }
            EXPECT_GE(seen, 3) << "the buttons' boxes were read";
        }
    }
}

TEST(ScreenFit, ABadSafeAreaEndsTheRunBeforeItStarts) {
    for (const char* bad : {"1,2,3", "1,2,3,4,5", "-1,0,0,0", "0,0,0,2001", "a,b,c,d", ""}) {
        const AppRun run = runApp({"--safe-area", bad});
        EXPECT_EQ(run.exitCode, 2) << "'" << bad << "'";
        EXPECT_NE(run.stderrText.find("--safe-area"), std::string::npos) << run.stderrText;
    }
}

// Where the turned test picture shows only its sky (clear of the HUD, above the drink, the glass
// taken away), each row is one colour across and the colour changes smoothly down each column; a
// seam between the tiles the picture is drawn in would break either.
TEST(ScreenFit, AQuarterTurnedCameraImageHasNoSeamAtAnySize) {
    const json steps = json::array({{{"at", 0.3}, {"tap", "g_butoon"}},
                                    {{"at", 0.5}, {"tap", "clearButton"}},
                                    {{"at", 0.7}, {"tap", "g_butoon"}},
                                    {{"at", 0.8}, {"tap", "CamSwitch"}}});
    struct Case {
        const char* size;
        const char* camera;
    };
    const Case cases[] = {{"360x640", "test:640x480:rot=90"},   {"450x800", "test:640x480:rot=90"},
                          {"540x960", "test:640x480:rot=90"},   {"1080x1920", "test:640x480:rot=90"},
                          {"360x640", "test:640x480:rot=270"},  {"450x800", "test:640x480:rot=270:mirror=1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " at " + c.size);
        const Shot s = shoot(c.size, steps, 1.5,
                             {"--scene", "Game", "--drink", "4", "--camera", c.camera, "--camera-permission", "granted"});
        ASSERT_EQ(s.run.exitCode, 0) << s.run.stderrText;
        ASSERT_EQ(s.record["camera"]["isEnable"], true);
        const Screenshot& p = *s.picture;
        ASSERT_GT(p.w, 0);
        // The sky's part of the screen, which takes in the tiles' edges at x 256 (and y 256 at 360×640).
        const int x0 = p.w * 45 / 100, x1 = p.w * 80 / 100, y0 = p.h * 36 / 100, y1 = p.h * 47 / 100;
        int rowFaults = 0, columnFaults = 0;
        for (int y = y0; y < y1; ++y)
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 255, hi = 0;
                for (int x = x0; x < x1; ++x) lo = std::min(lo, p.at(x, y, ch)), hi = std::max(hi, p.at(x, y, ch));
                if (hi - lo > 2 && ++rowFaults <= 3) ADD_FAILURE() << "row " << y << " is not one colour: " << lo << ".." << hi;
            }
        for (int x = x0; x < x1; ++x)
            for (int y = y0 + 1; y + 1 < y1; ++y) {
                const double between = (p.at(x, y - 1, 2) + p.at(x, y + 1, 2)) * 0.5;
                if (std::abs(p.at(x, y, 2) - between) > 1.5 && ++columnFaults <= 3)
                    ADD_FAILURE() << "a line across the picture at y " << y << " (x " << x << ")";
            }
        EXPECT_EQ(rowFaults + columnFaults, 0);
    }
}

}  // namespace
