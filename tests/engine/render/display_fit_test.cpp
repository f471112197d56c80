// Where the game's picture goes in a window of any shape, and how big a window opens on a screen.
#include <gtest/gtest.h>

#include "engine/render/display.h"

namespace {

using eng::Display;
using eng::PixelBox;

TEST(DisplayFit, ThePictureKeepsItsShapeCentredAtOneScale) {
    constexpr float kPortrait = 540.f / 960.f;
    struct Case {
        int w, h;
        float aspect;
        PixelBox view;
    };
    const Case cases[] = {
        {540, 960, kPortrait, {0, 0, 540, 960}},          // the game's own shape
        {366, 652, kPortrait, {0, 0, 366, 652}},          // within a pixel of it: no one-pixel bar
        {1280, 720, kPortrait, {437, 0, 405, 720}},       // landscape: bars left and right
        {1920, 1080, kPortrait, {656, 0, 608, 1080}},
        {540, 1200, kPortrait, {0, 120, 540, 960}},       // taller: bars above and below
        {900, 500, kPortrait, {309, 0, 281, 500}},
        {1280, 720, 0.f, {0, 0, 1280, 720}},              // no shape asked for: the whole window
        {0, 0, kPortrait, {0, 0, 0, 0}},                  // minimised
    };
    for (const Case& c : cases) {
        const PixelBox v = Display::fitView(c.w, c.h, c.aspect);
        EXPECT_EQ(v, c.view) << c.w << "x" << c.h << " -> " << v.x << "," << v.y << " " << v.w << "x" << v.h;
    }
}

TEST(DisplayFit, APictureOfFreeShapeFillsEveryPhoneAndKeepsToItsBoundsElsewhere) {
    struct Case {
        int w, h;
        PixelBox view;
    };
    const Case cases[] = {
        {1080, 1920, {0, 0, 1080, 1920}},  // 9:16
        {1080, 2340, {0, 0, 1080, 2340}},  // 9:19.5
        {1080, 2400, {0, 0, 1080, 2400}},  // 9:20
        {1536, 2048, {0, 0, 1536, 2048}},  // 3:4
        {1000, 3000, {0, 250, 1000, 2500}},  // taller than 2:5: bars above and below
        {1280, 720, {370, 0, 540, 720}},    // landscape: a 3:4 picture between bars
    };
    for (const Case& c : cases) {
        const PixelBox v = Display::fitView(c.w, c.h, 0.4f, 0.75f);
        EXPECT_EQ(v, c.view) << c.w << "x" << c.h << " -> " << v.x << "," << v.y << " " << v.w << "x" << v.h;
    }
}

TEST(DisplayFit, AWindowOpensWithinTheUsableScreen) {
    struct Case {
        int w, h, usableW, usableH;
        int outW, outH;
    };
    const Case cases[] = {
        {540, 960, 1366, 740, 353, 629},    // a laptop: 85% of its usable height, the same shape
        {540, 960, 1920, 1040, 497, 884},
        {540, 960, 2560, 1400, 540, 960},   // fits as asked
        {1280, 720, 1366, 740, 1118, 629},  // a landscape size keeps its shape too
        {540, 960, 800, 1280, 540, 960},    // a portrait screen it fits on
        {540, 960, 600, 1280, 510, 906},    // narrower than 85% of the width: the width decides
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        Display::fitWindow(w, h, c.usableW, c.usableH, 0.85f);
        EXPECT_EQ(w, c.outW) << c.w << "x" << c.h << " on " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.outH) << c.w << "x" << c.h << " on " << c.usableW << "x" << c.usableH;
    }
}

}  // namespace
