// A headless display, an engine with the drawing system, and pixel read-back for drawing tests.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "support/test_sprites.h"

namespace rtest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kWhite{255, 255, 255};

/// A solid sprite of w×h pixels.
inline eng::Sprite solidSprite(const eng::Display* display, Rgb c, int w = 10, int h = 10, float ppu = 10.f, eng::Vec2 pivot = {0.5f, 0.5f}) {
    std::vector<std::uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = static_cast<std::uint8_t>(c.r);
        px[i + 1] = static_cast<std::uint8_t>(c.g);
        px[i + 2] = static_cast<std::uint8_t>(c.b);
        px[i + 3] = 255;
    }
    return eng::makeSprite(display, w, h, px.data(), pivot, ppu);
}

/// The quartered test picture, one world unit across.
inline eng::Sprite quadrantSprite(const eng::Display* display, float ppu = 16.f) {
    return test_sprites::quadrants(display, ppu);
}

/// 200×400 pixels and a camera of orthographic size 2 at the origin: 100 pixels a world unit,
/// screen centre (100, 200).
class RenderTest : public ::testing::Test {
protected:
    static constexpr int kW = 200, kH = 400;

    void SetUp() override {
        eng::Display::Config cfg;
        cfg.width = kW;
        cfg.height = kH;
        cfg.headless = true;
        cfg.resizable = false;
        std::string error;
        ASSERT_TRUE(display.open(cfg, error)) << error;
        ASSERT_EQ(display.width(), kW);
        ASSERT_EQ(display.height(), kH);
        render = &engine.addSystem<eng::RenderSystem>(&display);
        cameraObject = engine.createObject("Main Camera");
        cameraObject->setLocalPosition({0.f, 0.f, -10.f});
        camera = cameraObject->addComponent<eng::Camera>();
        camera->orthographicSize = 2.f;
        camera->backgroundColor = {0.f, 0.f, 0.f, 1.f};
    }

    eng::SpriteRenderer* addSprite(const std::string& name, eng::Sprite s, eng::Vec3 pos = {}, float rot = 0.f) {
        eng::SceneObject* o = engine.createObject(name);
        o->setLocalPosition(pos);
        o->setLocalRotation(rot);
        return o->addComponent<eng::SpriteRenderer>(std::move(s));
    }

    /// Draws one frame and reads it back (before any present).
    void draw() {
        render->drawFrame(engine);
        pixels.assign(static_cast<size_t>(kW) * kH * 4, 0);
        ASSERT_EQ(SDL_RenderReadPixels(display.sdlRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), kW * 4),
                  0);
    }

    /// The pixel at screen (x, y), origin bottom-left, y up.
    Rgb at(int x, int y) const {
        const size_t i = (static_cast<size_t>(kH - 1 - y) * kW + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    Rgb at(eng::Vec2 p) const { return at(static_cast<int>(p.x), static_cast<int>(p.y)); }

    eng::Display display;  // declared first: closed after the engine's objects are gone
    eng::Engine engine;
    eng::RenderSystem* render = nullptr;
    eng::SceneObject* cameraObject = nullptr;
    eng::Camera* camera = nullptr;
    std::vector<std::uint8_t> pixels;
};

}  // namespace rtest
