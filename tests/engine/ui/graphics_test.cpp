// What images, raw images and tints put on the screen: orientation, texture-coordinate rects
// (mirroring), turning, kept proportions and colour.
#include <cstdint>
#include <vector>

#include "engine/ui/raw_image.h"
#include "engine/ui/ui_fixture.h"
#include "support/test_sprites.h"

namespace {

using uitest::Rgb;
constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

eng::Sprite quadrants(const eng::Display& display) { return test_sprites::quadrants(&display); }

class Graphics : public uitest::UiTest {
protected:
    // The four quarters of a 400-unit square at the canvas centre, read at ±100 units.
    struct Quarters {
        Rgb tl, tr, bl, br;
        bool operator==(const Quarters&) const = default;
    };
    Quarters quarters() {
        readBack();
        return {at(fromCentre({-100.f, 100.f})), at(fromCentre({100.f, 100.f})), at(fromCentre({-100.f, -100.f})),
                at(fromCentre({100.f, -100.f}))};
    }
};

TEST_F(Graphics, RawImageUvRectPicksAndMirrors) {
    auto* raw = rect("Raw", {0.f, 0.f}, {400.f, 400.f})->object().addComponent<eng::RawImage>();
    raw->setSprite(quadrants(display));
    struct Case {
        eng::RectF uv;
        Quarters want;
    };
    const Case cases[] = {
        {{0.f, 0.f, 1.f, 1.f}, {kRed, kGreen, kBlue, kWhite}},
        {{1.f, 0.f, -1.f, 1.f}, {kGreen, kRed, kWhite, kBlue}},     // mirrored left to right
        {{0.f, 1.f, 1.f, -1.f}, {kBlue, kWhite, kRed, kGreen}},     // upside down
        {{0.f, 0.5f, 0.5f, 0.5f}, {kRed, kRed, kRed, kRed}},        // the upper-left quarter (v counts up)
    };
    for (const Case& c : cases) {
        raw->uvRect = c.uv;
        step();
        EXPECT_EQ(quarters(), c.want) << c.uv.x << "," << c.uv.y << "," << c.uv.w << "," << c.uv.h;
    }
    raw->texture.reset();
    step();
    EXPECT_EQ(quarters(), (Quarters{kBlack, kBlack, kBlack, kBlack})) << "no texture draws nothing";
}

TEST_F(Graphics, ImageTurnsWithItsRectAndKeepsItsProportions) {
    eng::Image* img = rect("Pic", {0.f, 0.f}, {400.f, 400.f})->object().addComponent<eng::Image>(quadrants(display));
    step();
    EXPECT_EQ(quarters(), (Quarters{kRed, kGreen, kBlue, kWhite}));
    img->object().setLocalRotation(90.f);  // counter-clockwise: the top-left corner goes to the bottom-left
    step();
    EXPECT_EQ(quarters(), (Quarters{kGreen, kWhite, kRed, kBlue}));

    img->object().setLocalRotation(0.f);
    img->rect()->sizeDelta = {400.f, 200.f};
    img->preserveAspect = true;  // a 200-unit square in the middle of the 400×200 rect
    step();
    readBack();
    EXPECT_EQ(at(fromCentre({-150.f, 0.f})), kBlack);
    EXPECT_EQ(at(fromCentre({-50.f, 50.f})), kRed);
    EXPECT_EQ(at(fromCentre({50.f, -50.f})), kWhite);
}

TEST_F(Graphics, ColourAndButtonTintMultiply) {
    int clicks = 0;
    eng::Button* b = button("Tinted", {0.f, 0.f}, {400.f, 400.f}, &clicks, nullptr, {1.f, 0.f, 0.f, 0.5f});
    step();
    readBack();
    EXPECT_EQ(at(fromCentre({0.f, 0.f})), (Rgb{128, 0, 0})) << "half-transparent red over black";
    b->targetGraphic()->color.a = 1.f;
    mouse(true, fromCentre({0.f, 0.f}));
    step();
    readBack();
    EXPECT_EQ(at(fromCentre({0.f, 0.f})), (Rgb{199, 0, 0})) << "pressed: × 0.78";
    mouse(false, fromCentre({0.f, 0.f}));
    step();
    readBack();
    EXPECT_EQ(at(fromCentre({0.f, 0.f})), kRed);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
