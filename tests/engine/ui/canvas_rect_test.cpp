// Canvas scaling to the window, rect placement from anchors and pivots, and hit tests of turned
// and scaled rects.
#include <cmath>

#include "engine/ui/ui_fixture.h"

namespace {

using eng::CanvasScaleMode;
using eng::Vec2;

void expectNear(Vec2 got, Vec2 want, float tol = 0.01f) {
    EXPECT_NEAR(got.x, want.x, tol) << "x";
    EXPECT_NEAR(got.y, want.y, tol) << "y";
}

TEST(CanvasScale, RulesAtSeveralScreenSizes) {
    struct Case {
        Vec2 screen;
        CanvasScaleMode mode;
        float match;
        float scale;
    };
    const Vec2 ref{1080.f, 1920.f};
    const Case cases[] = {
        {{540, 960}, CanvasScaleMode::Expand, 0.f, 0.5f},
        {{1080, 2400}, CanvasScaleMode::Expand, 0.f, 1.f},      // a tall phone: the width decides
        {{1536, 2048}, CanvasScaleMode::Expand, 0.f, 2048.f / 1920.f},  // a tablet: the height decides
        {{1920, 1080}, CanvasScaleMode::Expand, 0.f, 0.5625f},  // landscape: the whole portrait still shows
        {{1920, 1080}, CanvasScaleMode::Shrink, 0.f, 1920.f / 1080.f},
        {{1080, 2400}, CanvasScaleMode::MatchWidthOrHeight, 0.f, 1.f},
        {{1080, 2400}, CanvasScaleMode::MatchWidthOrHeight, 1.f, 1.25f},
        {{1080, 2400}, CanvasScaleMode::MatchWidthOrHeight, 0.5f, std::sqrt(1.25f)},
        {{800, 600}, CanvasScaleMode::ConstantPixelSize, 0.f, 1.f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(eng::Canvas::scaleFor(c.screen, ref, c.mode, c.match), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " mode " << static_cast<int>(c.mode);
}

class CanvasTest : public uitest::UiTest {
protected:
    void resize(int w, int h) {
        eng::Display::Config cfg;
        cfg.width = w;
        cfg.height = h;
        cfg.headless = true;
        cfg.resizable = false;
        std::string error;
        ASSERT_TRUE(display.open(cfg, error)) << error;
        input->setScreenSize(w, h);
    }
};

TEST_F(CanvasTest, TreeFollowsTheWindowSize) {
    // A bar across the top of the canvas and a 200-unit square at the bottom-right corner.
    eng::UiRect* bar = rect("Bar", {0.f, 0.f}, {0.f, 100.f});
    bar->anchorMin = {0.f, 1.f};
    bar->anchorMax = {1.f, 1.f};
    bar->pivot = {0.5f, 1.f};
    eng::UiRect* corner = rect("Corner", {0.f, 0.f}, {200.f, 200.f});
    corner->anchorMin = corner->anchorMax = {1.f, 0.f};
    corner->pivot = {1.f, 0.f};

    struct Case {
        int w, h;
        Vec2 canvasSize;
    };
    for (const Case& c : {Case{540, 960, {1080.f, 1920.f}}, Case{1080, 2400, {1080.f, 2400.f}},
                          Case{960, 540, {1920.f * 960.f / 540.f, 1920.f}}}) {
        resize(c.w, c.h);
        step();
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const float s = canvas->scaleFactor();
        expectNear(canvas->size(), c.canvasSize, 0.05f);
        auto b = bar->screenCorners();
        expectNear(b[1], {0.f, static_cast<float>(c.h)}, 0.05f);                 // upper-left at the screen's
        expectNear(b[3], {static_cast<float>(c.w), c.h - 100.f * s}, 0.05f);     // full width, 100 units tall
        auto k = corner->screenCorners();
        expectNear(k[3], {static_cast<float>(c.w), 0.f}, 0.05f);
        expectNear(k[1], {c.w - 200.f * s, 200.f * s}, 0.05f);
    }
}

TEST_F(CanvasTest, AnchorsPivotAndLocalX) {
    eng::UiRect* panel = rect("Panel", {0.f, 0.f}, {600.f, 400.f});
    eng::UiRect* child = rect("Child", {0.f, 0.f}, {0.f, 0.f}, &panel->object());
    child->anchorMin = {0.25f, 0.f};
    child->anchorMax = {0.75f, 1.f};
    child->sizeDelta = {-20.f, -40.f};
    child->pivot = {0.f, 0.f};
    expectNear(child->size(), {280.f, 360.f});
    // The pivot sits at the point of the anchor box that the pivot picks (its lower-left here),
    // in the panel's space, whose origin is the panel's pivot.
    expectNear(child->localPosition(), {-150.f, -200.f});
    child->setLocalX(-100.f);
    EXPECT_NEAR(child->localX(), -100.f, 1e-4f);
    EXPECT_NEAR(child->anchoredPosition.x, 50.f, 1e-4f);
    // The object's own position mirrors the pivot's place once layout has run.
    step();
    EXPECT_NEAR(child->object().localPosition().x, -100.f, 1e-4f);
    // setSize keeps the anchors and fixes sizeDelta.
    child->setSize({300.f, 100.f});
    expectNear(child->size(), {300.f, 100.f});
    EXPECT_EQ(child->anchorMin, (Vec2{0.25f, 0.f}));
}

TEST_F(CanvasTest, HitTestFollowsRotationAndScale) {
    int clicks = 0;
    // A 400-unit square turned 45°: a diamond reaching 283 units from its centre along the axes.
    eng::Button* b = button("Diamond", {0.f, 0.f}, {400.f, 400.f}, &clicks);
    b->object().setLocalRotation(45.f);
    step();
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({260.f, 0.f})), b) << "inside the diamond's tip, outside the square";
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({180.f, 180.f})), nullptr) << "inside the square's corner, outside the diamond";
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({0.f, -270.f})), b);

    // Scaled through a parent: a 100-unit child of a parent scaled ×3 spans 300 units.
    eng::UiRect* holder = rect("Holder", {0.f, 600.f}, {100.f, 100.f});
    holder->object().setLocalScale({3.f, 3.f});
    int small = 0;
    eng::Button* s = button("Small", {0.f, 0.f}, {100.f, 100.f}, &small, &holder->object());
    step();
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({140.f, 600.f})), s);
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({160.f, 600.f})), nullptr);

    // A click on the turned button reaches it.
    click(fromCentre({0.f, 250.f}));
    EXPECT_EQ(clicks, 1);

    // A zero scale flattens the rect: nothing can hit it.
    holder->object().setLocalScale({0.f, 3.f});
    step();
    EXPECT_EQ(ui->buttonAt(engine, fromCentre({0.f, 600.f})), nullptr);
}

}  // namespace
