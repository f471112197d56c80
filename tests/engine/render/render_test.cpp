// Draws known scenes headless and reads the pixels back: placement, turning, sorting, layers,
// materials, overlays, bounds and the world/screen conversions.
#include <SDL_image.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/render_fixture.h"

namespace {

using rtest::kBlack;
using rtest::kBlue;
using rtest::kGreen;
using rtest::kRed;
using rtest::kWhite;
using rtest::Rgb;

void expectNear(Rgb got, Rgb want, int tol, const char* what) {
    EXPECT_NEAR(got.r, want.r, tol) << what << " got " << got;
    EXPECT_NEAR(got.g, want.g, tol) << what << " got " << got;
    EXPECT_NEAR(got.b, want.b, tol) << what << " got " << got;
}

class Draw : public rtest::RenderTest {
protected:
    /// Reads the four quadrants of a 100-pixel quadrant sprite centred at c.
    void expectUpright(eng::Vec2 c) {
        EXPECT_EQ(at(eng::Vec2{c.x - 25, c.y + 25}), kRed) << "top-left";
        EXPECT_EQ(at(eng::Vec2{c.x + 25, c.y + 25}), kGreen) << "top-right";
        EXPECT_EQ(at(eng::Vec2{c.x - 25, c.y - 25}), kBlue) << "bottom-left";
        EXPECT_EQ(at(eng::Vec2{c.x + 25, c.y - 25}), kWhite) << "bottom-right";
    }
};

TEST_F(Draw, SpriteLandsWhereItsWorldPositionAndPivotSay) {
    addSprite("centred", rtest::solidSprite(&display, kRed), {0.5f, 1.f, 0.f});  // 1×1 unit around (150, 300)
    addSprite("corner", rtest::solidSprite(&display, kGreen, 10, 10, 10.f, {0.f, 0.f}), {-1.f, -1.f, 0.f});  // 0..100, 100..200
    draw();
    EXPECT_EQ(at(150, 300), kRed);
    EXPECT_EQ(at(102, 252), kRed);
    EXPECT_EQ(at(197, 347), kRed);
    EXPECT_EQ(at(97, 300), kBlack);
    EXPECT_EQ(at(150, 247), kBlack);
    EXPECT_EQ(at(150, 353), kBlack);
    EXPECT_EQ(at(3, 103), kGreen);
    EXPECT_EQ(at(97, 197), kGreen);
    EXPECT_EQ(at(50, 203), kBlack);
    EXPECT_EQ(at(103, 150), kBlack);

    // The camera's position moves the view, not the sprite.
    cameraObject->setLocalPosition({0.5f, 1.f, -10.f});
    draw();
    EXPECT_EQ(at(100, 200), kRed);
    EXPECT_EQ(at(155, 200), kBlack);
}

TEST_F(Draw, TurnedSpritesAndCamerasFollowTheSameConvention) {
    auto* s = addSprite("q", rtest::quadrantSprite(&display));
    draw();
    expectUpright({100, 200});

    // A sprite turned +90° (counter-clockwise) puts its top-left corner at the bottom-left.
    s->object().setLocalRotation(90.f);
    draw();
    EXPECT_EQ(at(75, 175), kRed);
    EXPECT_EQ(at(75, 225), kGreen);
    EXPECT_EQ(at(125, 175), kBlue);
    EXPECT_EQ(at(125, 225), kWhite);

    // Any other turn, through the triangle path: each quarter sits turned about the centre.
    s->object().setLocalRotation(30.f);
    draw();
    const auto turned = [](float x, float y) { return eng::Vec2{100.f, 200.f} + eng::rotateDeg({x, y}, 30.f); };
    EXPECT_EQ(at(turned(-25, 25)), kRed);
    EXPECT_EQ(at(turned(25, 25)), kGreen);
    EXPECT_EQ(at(turned(-25, -25)), kBlue);
    EXPECT_EQ(at(turned(25, -25)), kWhite);
    EXPECT_EQ(at(turned(0, 58)), kBlack);

    // A camera turned +90° shows the world turned −90°: world +x points down the screen.
    s->object().setLocalRotation(0.f);
    s->object().setLocalPosition({1.f, 0.f, 0.f});
    s->object().setLocalScale({0.2f, 0.2f});
    cameraObject->setLocalRotation(90.f);
    draw();
    EXPECT_NE(at(100, 100), kBlack);
    EXPECT_EQ(at(200 - 1, 200), kBlack);
}

TEST_F(Draw, SpriteTurnedWithTheCameraLooksUpright) {
    cameraObject->setLocalRotation(30.f);
    addSprite("q", rtest::quadrantSprite(&display), {0.6f, -0.4f, 0.f}, 30.f);
    const eng::Vec2 p = camera->worldToScreenPoint({0.6f, -0.4f, 0.f});
    // The point (0.6, −0.4) turned by −30°, at 100 pixels a unit from the centre.
    EXPECT_NEAR(p.x, 100.f + 31.96f, 0.05f);
    EXPECT_NEAR(p.y, 200.f - 64.64f, 0.05f);
    draw();
    expectUpright(p);
}

TEST_F(Draw, SortingOrderThenDepthThenCreationDecideWhatIsOnTop) {
    struct Case {
        int orderA;
        float zA;
        int orderB;
        float zB;
        Rgb top;
    };
    const Case cases[] = {
        {1, 0.f, 0, 0.f, kRed},    // higher sorting order on top
        {0, 0.f, 1, 0.f, kBlue},
        {1, 50.f, 0, 0.f, kRed},   // sorting order beats distance
        {0, 5.f, 0, 1.f, kBlue},   // the nearer (smaller z) on top
        {0, 1.f, 0, 5.f, kRed},
        {0, 2.f, 0, 2.f, kBlue},   // the later renderer on top
    };
    auto* a = addSprite("a", rtest::solidSprite(&display, kRed));
    auto* b = addSprite("b", rtest::solidSprite(&display, kBlue));
    for (const Case& c : cases) {
        a->sortingOrder = c.orderA;
        b->sortingOrder = c.orderB;
        a->object().setLocalPosition({0.f, 0.f, c.zA});
        b->object().setLocalPosition({0.f, 0.f, c.zB});
        draw();
        EXPECT_EQ(at(100, 200), c.top) << "orders " << c.orderA << "/" << c.orderB << " z " << c.zA << "/" << c.zB;
    }
}

TEST_F(Draw, LayerMasksAndCameraDepthDecideWhatIsVisible) {
    addSprite("world", rtest::solidSprite(&display, kRed), {-0.5f, 0.f, 0.f});
    auto* drink = addSprite("drink", rtest::solidSprite(&display, kBlue), {0.5f, 0.f, 0.f});
    drink->object().layer = 3;
    camera->cullingMask = ~(1u << 3);
    draw();
    EXPECT_EQ(at(50, 200), kRed);
    EXPECT_EQ(at(150, 200), kBlack);

    // A second camera, drawn later, sees only layer 3 and keeps what the first one drew.
    auto* second = engine.createObject("DrinkCamera")->addComponent<eng::Camera>();
    second->orthographicSize = 2.f;
    second->depth = 1.f;
    second->cullingMask = 1u << 3;
    second->clearMode = eng::Camera::ClearMode::Nothing;
    draw();
    EXPECT_EQ(at(50, 200), kRed);
    EXPECT_EQ(at(150, 200), kBlue);
    EXPECT_EQ(render->lastFrameStats().cameras, 2);

    second->clearMode = eng::Camera::ClearMode::SolidColor;
    second->backgroundColor = {0.f, 1.f, 0.f, 1.f};
    draw();
    EXPECT_EQ(at(50, 200), kGreen);
    EXPECT_EQ(at(150, 200), kBlue);

    // Depth, not creation, orders cameras: the green-clearing camera drawn first hides nothing.
    second->depth = -1.f;
    draw();
    EXPECT_EQ(at(50, 200), kRed);
    EXPECT_EQ(at(150, 200), kBlack);
}

TEST_F(Draw, DisabledRendererOrInactiveObjectDrawsNothing) {
    auto* s = addSprite("s", rtest::solidSprite(&display, kRed));
    s->setEnabled(false);
    draw();
    EXPECT_EQ(at(100, 200), kBlack);
    EXPECT_EQ(render->lastFrameStats().renderers, 0);

    s->setEnabled(true);
    s->object().setActive(false);
    draw();
    EXPECT_EQ(at(100, 200), kBlack);

    s->object().setActive(true);
    draw();
    EXPECT_EQ(at(100, 200), kRed);
    EXPECT_EQ(render->lastFrameStats().renderers, 1);

    // A camera that is switched off draws nothing either, not even its clear.
    camera->setEnabled(false);
    render->clearColor = {0.f, 0.f, 1.f, 1.f};
    draw();
    EXPECT_EQ(at(100, 200), kBlue);
    EXPECT_EQ(render->lastFrameStats().cameras, 0);
}

TEST_F(Draw, MaterialsBlendStraightAlpha) {
    struct Case {
        const char* name;
        eng::BlendMode blend;
        float alpha;
        Rgb top;
        Rgb expect;
    };
    const Case cases[] = {
        {"normal", eng::BlendMode::Normal, 1.f, kRed, kRed},
        {"half", eng::BlendMode::Normal, 0.5f, kRed, {128, 0, 127}},
        {"additive", eng::BlendMode::Additive, 1.f, kRed, {255, 0, 255}},
        {"multiply", eng::BlendMode::Multiply, 1.f, {128, 128, 128}, {0, 0, 128}},
    };
    addSprite("base", rtest::solidSprite(&display, kBlue, 10, 10, 5.f));
    for (const Case& c : cases)
        for (float turn : {0.f, 30.f}) {  // a rectangle copy and turned triangles on the software renderer
            auto* top = addSprite(c.name, rtest::solidSprite(&display, c.top), {}, turn);
            top->sortingOrder = 1;
            top->material = {c.name, c.blend, c.alpha};
            draw();
            expectNear(at(100, 200), c.expect, 2, c.name);
            engine.destroy(&top->object());
            engine.step(0.f);
        }
    // Solid shapes honour the blend mode as well.
    auto* poly = engine.createObject("poly")->addComponent<eng::PolygonRenderer>();
    const eng::Vec2 square[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    poly->setPolygon(square, 4, {1.f, 0.f, 0.f, 1.f});
    poly->sortingOrder = 1;
    poly->material.blend = eng::BlendMode::Additive;
    draw();
    expectNear(at(100, 200), {255, 0, 255}, 2, "additive polygon");
    engine.destroy(&poly->object());
    engine.step(0.f);

    // The renderer colour tints and fades as well.
    auto* tinted = addSprite("tinted", rtest::solidSprite(&display, kWhite));
    tinted->sortingOrder = 1;
    tinted->color = {0.f, 1.f, 0.f, 1.f};
    draw();
    EXPECT_EQ(at(100, 200), kGreen);
}

TEST_F(Draw, FlipMirrorsAboutThePivot) {
    auto* s = addSprite("q", rtest::quadrantSprite(&display));
    s->flipX = true;
    draw();
    EXPECT_EQ(at(75, 225), kGreen);
    EXPECT_EQ(at(125, 225), kRed);
    s->flipX = false;
    s->flipY = true;
    draw();
    EXPECT_EQ(at(75, 225), kBlue);
    EXPECT_EQ(at(75, 175), kRed);
}

TEST_F(Draw, PolygonsFillThroughTheCameras) {
    auto* o = engine.createObject("liquid");
    auto* poly = o->addComponent<eng::PolygonRenderer>();
    const eng::Vec2 square[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    poly->setPolygon(square, 4, {1.f, 0.f, 0.f, 1.f});
    draw();
    EXPECT_EQ(at(100, 200), kRed);
    EXPECT_EQ(at(53, 153), kRed);
    EXPECT_EQ(at(147, 247), kRed);
    EXPECT_EQ(at(100, 253), kBlack);
    EXPECT_NEAR(poly->bounds().size().x, 1.f, 1e-5f);

    // World-space points ignore the object; local ones follow it.
    o->setLocalPosition({0.5f, 0.5f, 0.f});
    draw();
    EXPECT_EQ(at(100, 200), kRed);
    poly->localSpace = true;
    draw();
    EXPECT_EQ(at(97, 197), kBlack);
    EXPECT_EQ(at(150, 250), kRed);

    // Per-point colours, and a triangle list whose bad triangle is dropped.
    poly->localSpace = false;
    poly->topology = eng::PolygonRenderer::Topology::Triangles;
    poly->colors = {{0.f, 0.f, 1.f, 1.f}, {0.f, 0.f, 1.f, 1.f}, {0.f, 0.f, 1.f, 1.f}, {0.f, 1.f, 0.f, 1.f}};
    poly->color = eng::Color::white();
    poly->indices = {0, 1, 2, 0, 2, 9};
    draw();
    EXPECT_EQ(at(140, 170), kBlue);    // below the diagonal: the good triangle
    EXPECT_EQ(at(60, 230), kBlack);    // above it: the dropped one
    EXPECT_EQ(render->lastFrameStats().triangles, 1);
}

class FillOverlay : public eng::RenderOverlay {
public:
    float order = 0.f;
    float overlayOrder() const override { return order; }
    void drawOverlay(eng::RenderSystem& system) override {
        system.setClip({0.f, 0.f, 100.f, 400.f});  // the left half only
        system.fillRect({0.f, 0.f, 200.f, 400.f}, {0.f, 1.f, 0.f, 1.f});
    }
};

TEST_F(Draw, OverlaysDrawBetweenCamerasByOrder) {
    auto* left = addSprite("left", rtest::solidSprite(&display, kRed, 10, 10, 5.f));  // 2×2 units: the middle
    (void)left;
    auto* top = addSprite("top", rtest::solidSprite(&display, kBlue), {-0.5f, 0.f, 0.f});
    top->object().layer = 3;
    camera->cullingMask = 1u;
    auto* second = engine.createObject("DrinkCamera")->addComponent<eng::Camera>();
    second->orthographicSize = 2.f;
    second->depth = 1.f;
    second->cullingMask = 1u << 3;
    second->clearMode = eng::Camera::ClearMode::Nothing;
    FillOverlay overlay;
    overlay.order = 0.5f;
    render->addOverlay(&overlay);

    draw();
    EXPECT_EQ(at(50, 200), kBlue);    // the later camera over the overlay
    EXPECT_EQ(at(20, 130), kGreen);   // the overlay over the first camera
    EXPECT_EQ(at(150, 200), kRed);    // clipped: the first camera shows through
    EXPECT_EQ(render->lastFrameStats().overlays, 1);

    overlay.order = 5.f;
    draw();
    EXPECT_EQ(at(50, 200), kGreen);
    render->removeOverlay(&overlay);
    draw();
    EXPECT_EQ(at(50, 200), kBlue);
    EXPECT_EQ(render->lastFrameStats().overlays, 0);
}

TEST_F(Draw, StreamingTextureShowsItsLatestPixels) {
    auto tex = eng::Texture::createStreaming(&display, 2, 2);
    ASSERT_TRUE(tex);
    EXPECT_TRUE(tex->streaming());
    addSprite("cam", eng::Sprite(tex, {}, {0.5f, 0.5f}, 2.f));
    draw();
    EXPECT_EQ(at(100, 200), kBlack);  // starts clear

    std::uint8_t px[16];
    for (int i = 0; i < 16; i += 4) {
        px[i] = 0;
        px[i + 1] = 255;
        px[i + 2] = 0;
        px[i + 3] = 255;
    }
    EXPECT_TRUE(tex->updatePixels(px));
    draw();
    EXPECT_EQ(at(100, 200), kGreen);
    EXPECT_FALSE(tex->updatePixels(px, 4));  // a row shorter than the texture
}

TEST_F(Draw, ScreenshotHoldsWhatWasDrawn) {
    addSprite("s", rtest::solidSprite(&display, kRed), {0.5f, 1.f, 0.f});
    draw();
    const std::string file = ::testing::TempDir() + "render_shot_" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
    ASSERT_TRUE(display.savePng(file));
    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    auto pixelAt = [&](int x, int yUp) {
        const auto* p = static_cast<const std::uint8_t*>(s->pixels) + (kH - 1 - yUp) * s->pitch + x * 4;
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_EQ(pixelAt(150, 300), kRed);
    EXPECT_EQ(pixelAt(50, 300), kBlack);
    SDL_FreeSurface(s);
    std::filesystem::remove(file);
}

// --- geometry without pixels

TEST_F(Draw, BoundsOfScaledTurnedAndSizedSprites) {
    struct Case {
        const char* what;
        eng::Vec2 pivot;
        eng::Vec2 scale;
        float rot;
        bool sized;
        bool flipX;
        eng::Vec2 center;
        eng::Vec2 extents;
    };
    const float d45 = 0.75f * std::sqrt(0.5f);
    const Case cases[] = {
        {"plain", {0.5f, 0.5f}, {1.f, 1.f}, 0.f, false, false, {1.f, 2.f}, {0.5f, 0.25f}},
        {"scaled and quarter-turned", {0.5f, 0.5f}, {2.f, 2.f}, 90.f, false, false, {1.f, 2.f}, {0.5f, 1.f}},
        {"eighth-turned", {0.5f, 0.5f}, {1.f, 1.f}, 45.f, false, false, {1.f, 2.f}, {d45, d45}},
        {"corner pivot", {0.f, 0.f}, {1.f, 1.f}, 0.f, false, false, {1.5f, 2.25f}, {0.5f, 0.25f}},
        {"corner pivot flipped", {0.f, 0.f}, {1.f, 1.f}, 0.f, false, true, {0.5f, 2.25f}, {0.5f, 0.25f}},
        {"sized ignores scale", {0.5f, 0.5f}, {5.f, 5.f}, 0.f, true, false, {1.f, 2.f}, {1.5f, 0.5f}},
        {"sized turns", {0.5f, 0.5f}, {5.f, 5.f}, 90.f, true, false, {1.f, 2.f}, {0.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        auto* s = addSprite(c.what, rtest::solidSprite(&display, kRed, 100, 50, 100.f, c.pivot), {1.f, 2.f, 7.f}, c.rot);
        s->object().setLocalScale(c.scale);
        s->flipX = c.flipX;
        if (c.sized) {
            s->drawMode = eng::SpriteRenderer::DrawMode::Sized;
            s->size = {3.f, 1.f};
        }
        const eng::Bounds b = s->bounds();
        EXPECT_NEAR(b.center.x, c.center.x, 1e-5f) << c.what;
        EXPECT_NEAR(b.center.y, c.center.y, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(b.center.z, 7.f) << c.what;
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-5f) << c.what;
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-5f) << c.what;
        s->setEnabled(false);
    }

    // A parent's scale and turn carry through to the child's box.
    auto* parent = engine.createObject("parent");
    parent->setLocalScale({2.f, 1.f});
    parent->setLocalRotation(90.f);
    auto* child = engine.createObject("child", parent);
    auto* s = child->addComponent<eng::SpriteRenderer>(rtest::solidSprite(&display, kRed, 100, 100, 100.f));
    EXPECT_NEAR(s->bounds().extents.x, 0.5f, 1e-5f);
    EXPECT_NEAR(s->bounds().extents.y, 1.f, 1e-5f);

    // No sprite: an empty box at the object.
    auto* empty = addSprite("empty", eng::Sprite{}, {3.f, 4.f, 0.f});
    EXPECT_EQ(empty->bounds().center, (eng::Vec3{3.f, 4.f, 0.f}));
    EXPECT_EQ(empty->bounds().extents, (eng::Vec3{}));
}

TEST_F(Draw, WorldAndScreenPointsRoundTrip) {
    camera->setScreenSizeOverride(eng::Vec2{300.f, 500.f});
    camera->orthographicSize = 4.f;
    cameraObject->setLocalPosition({3.f, -2.f, -10.f});
    cameraObject->setLocalRotation(37.f);
    EXPECT_FLOAT_EQ(camera->aspect(), 0.6f);

    const eng::Vec2 centre = camera->worldToScreenPoint({3.f, -2.f, 0.f});
    EXPECT_NEAR(centre.x, 150.f, 1e-3f);
    EXPECT_NEAR(centre.y, 250.f, 1e-3f);
    // The view's top edge is orthographicSize above the camera, along the camera's own up.
    const eng::Vec2 up = eng::Vec2{3.f, -2.f} + eng::rotateDeg({0.f, 4.f}, 37.f);
    const eng::Vec2 top = camera->worldToScreenPoint({up.x, up.y, 0.f});
    EXPECT_NEAR(top.x, 150.f, 1e-3f);
    EXPECT_NEAR(top.y, 500.f, 1e-3f);

    for (eng::Vec3 p : {eng::Vec3{0.f, 0.f, 0.f}, eng::Vec3{-7.5f, 2.25f, 0.f}, eng::Vec3{3.1f, -2.9f, 0.f}}) {
        const eng::Vec3 back = camera->screenToWorldPoint(camera->worldToScreenPoint(p), 5.f);
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
        EXPECT_FLOAT_EQ(back.z, 5.f);
    }

    // A forced aspect stretches the view across the screen's width.
    camera->setAspectOverride(1.f);
    const eng::Vec2 right = eng::Vec2{3.f, -2.f} + eng::rotateDeg({4.f, 0.f}, 37.f);
    EXPECT_NEAR(camera->worldToScreenPoint({right.x, right.y, 0.f}).x, 300.f, 1e-3f);

    // The display's own shape when nothing is overridden.
    camera->setScreenSizeOverride(std::nullopt);
    camera->setAspectOverride(std::nullopt);
    EXPECT_FLOAT_EQ(camera->aspect(), 0.5f);
}

TEST_F(Draw, MainCameraIsTheFirstActiveOneNamedOrMarkedMain) {
    EXPECT_EQ(eng::Camera::main(engine), camera);
    auto* other = engine.createObject("Other")->addComponent<eng::Camera>();
    auto* unnamed = engine.createObject("Plain")->addComponent<eng::Camera>();
    (void)unnamed;
    EXPECT_EQ(eng::Camera::main(engine), camera);
    cameraObject->setActive(false);
    EXPECT_EQ(eng::Camera::main(engine), nullptr);
    other->isMain = true;
    EXPECT_EQ(eng::Camera::main(engine), other);
    cameraObject->setActive(true);
    EXPECT_EQ(eng::Camera::main(engine), camera);
}

}  // namespace

// A picture scaled once it stays at a size and then copied: a size held while drawn, another drawn
// in the same frame kept too, and a picture that grows frame by frame is copied scaled as it comes,
// not made again at every size it passes.
TEST_F(Draw, ScaledCopiesFollowTheSizesStillDrawn) {
    eng::Sprite red = rtest::solidSprite(&display, kRed);  // 10×10 texels, 1×1 unit: 100×100 pixels here
    red.texture()->setSmooth(true);
    eng::SpriteRenderer* grower = addSprite("grower", red, {0.f, 1.f, 0.f});
    draw();
    EXPECT_EQ(render->lastFrameStats().scaledPixels, 0) << "a size seen once is copied scaled";
    EXPECT_EQ(at(100, 300), kRed);
    draw();
    const long one = render->lastFrameStats().scaledPixels;
    ASSERT_GT(one, 0) << "the software renderer scales an upright picture once it stays";
    EXPECT_EQ(render->lastFrameStats().picturesMade, 1);
    draw();
    EXPECT_EQ(render->lastFrameStats().scaledPixels, one) << "the same size is copied again, not made again";
    EXPECT_EQ(render->lastFrameStats().picturesMade, 0);

    for (int f = 1; f <= 12; ++f) {
        const float s = 1.f + 0.05f * static_cast<float>(f);
        grower->object().setLocalScale({s, s});
        draw();
        EXPECT_EQ(render->lastFrameStats().picturesMade, 0) << "frame " << f;
        EXPECT_EQ(at(100, 300), kRed) << "frame " << f;
    }

    // The same picture at two sizes in one frame: both stay, frame after frame.
    grower->object().setLocalScale({1.f, 1.f});
    eng::SpriteRenderer* big = addSprite("big", red, {0.f, -1.f, 0.f});
    big->object().setLocalScale({1.5f, 1.5f});
    draw();
    draw();
    const long both = render->lastFrameStats().scaledPixels;
    draw();
    EXPECT_EQ(render->lastFrameStats().scaledPixels, both);
    EXPECT_GE(both, one + 149 * 149);
    EXPECT_EQ(at(100, 300), kRed);
    EXPECT_EQ(at(100, 30), kRed);
    EXPECT_EQ(at(100, 220), kBlack);
}

// In a window an unchanged frame is not drawn again: the same sprites in the same places are
// skipped (and the screen keeps its pixels), a sprite moved or retinted is drawn, and one frame in
// kRedrawEvery is drawn all the same.
TEST_F(Draw, UnchangedFramesAreSkippedWhenAsked) {
    eng::SpriteRenderer* s = addSprite("s", rtest::solidSprite(&display, kRed), {0.f, 1.f, 0.f});
    render->skipUnchanged = true;
    draw();
    EXPECT_FALSE(render->lastFrameSkipped()) << "the first frame is drawn";
    draw();
    EXPECT_TRUE(render->lastFrameSkipped());
    EXPECT_EQ(at(100, 300), kRed) << "the picture drawn before is still there";
    s->object().setLocalPosition({0.5f, 1.f, 0.f});
    draw();
    EXPECT_FALSE(render->lastFrameSkipped()) << "a sprite moved";
    EXPECT_EQ(at(150, 300), kRed);
    s->color = eng::Color{0.f, 0.f, 1.f, 1.f};
    draw();
    EXPECT_FALSE(render->lastFrameSkipped()) << "a sprite retinted";
    int drawn = 0;
    for (int i = 0; i < 2 * eng::RenderSystem::kRedrawEvery; ++i) {
        draw();
        drawn += !render->lastFrameSkipped();
    }
    EXPECT_EQ(drawn, 2) << "one frame in kRedrawEvery is drawn however still the screen is";
    render->skipUnchanged = false;
    draw();
    EXPECT_FALSE(render->lastFrameSkipped());
}
