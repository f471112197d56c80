// A headless 540×960 display (half the 1080×1920 reference: 0.5 pixels a UI unit), an engine with
// input, drawing and the UI, and helpers that press the pointer and read pixels back.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace uitest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

class UiTest : public ::testing::Test {
protected:
    static constexpr int kW = 540, kH = 960;

    void SetUp() override { open(kW, kH); }

    void open(int w, int h) {
        eng::clearLog();
        eng::Display::Config cfg;
        cfg.width = w;
        cfg.height = h;
        cfg.headless = true;
        cfg.resizable = false;
        std::string error;
        ASSERT_TRUE(display.open(cfg, error)) << error;
        input = &engine.addSystem<eng::Input>();
        input->setScreenSize(display.width(), display.height());
        render = &engine.addSystem<eng::RenderSystem>(&display);
        ui = &engine.addSystem<eng::UiSystem>();
        canvas = eng::Canvas::create(engine, "Canvas");
    }

    /// A plain rect under parent (the canvas when null): pivot at the centre, `pos` from the
    /// parent's centre, in UI units.
    eng::UiRect* rect(const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::SceneObject* parent = nullptr) {
        eng::UiRect* r = eng::UiRect::create(engine, name, parent ? parent : &canvas->object());
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return r;
    }

    eng::Image* solid(const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::Color c,
                      eng::SceneObject* parent = nullptr) {
        auto* img = rect(name, pos, size, parent)->object().addComponent<eng::Image>();
        img->color = c;
        return img;
    }

    /// A button with a solid image that counts its clicks.
    eng::Button* button(const std::string& name, eng::Vec2 pos, eng::Vec2 size, int* clicks,
                        eng::SceneObject* parent = nullptr, eng::Color c = {1.f, 1.f, 1.f, 1.f}) {
        eng::Image* img = solid(name, pos, size, c, parent);
        auto* b = img->object().addComponent<eng::Button>();
        if (clicks) b->onClick.addListener([clicks] { ++*clicks; });
        return b;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine.step(1.f / 60.f);
    }

    /// Screen pixels (origin bottom-left, y up) of a point in canvas units (origin at the lower-left).
    static eng::Vec2 px(eng::Vec2 canvasUnits) { return canvasUnits * 0.5f; }
    /// Screen pixels of a point given from the canvas centre, in UI units.
    static eng::Vec2 fromCentre(eng::Vec2 units) { return px(eng::Vec2{540.f, 960.f} + units); }

    void mouse(bool down, eng::Vec2 screen) {
        input->queueMouseButton(0, down, {screen.x, static_cast<float>(display.height()) - screen.y});
    }
    void mouseMove(eng::Vec2 screen) {
        input->queueMouseMove({screen.x, static_cast<float>(display.height()) - screen.y});
    }
    void touch(int id, eng::TouchPhase phase, eng::Vec2 screen) {
        input->queueTouch(id, phase, {screen.x, static_cast<float>(display.height()) - screen.y});
    }
    /// A mouse click at a screen point: down in one frame, up in the next.
    void click(eng::Vec2 screen) {
        mouse(true, screen);
        step();
        mouse(false, screen);
        step();
    }

    /// Draws the current frame (as a step's drawing did) and reads it back.
    void readBack() {
        render->drawFrame(engine);
        const int w = display.width(), h = display.height();
        pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        ASSERT_EQ(SDL_RenderReadPixels(display.sdlRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4), 0);
    }
    /// The pixel at screen (x, y), origin bottom-left, y up.
    Rgb at(eng::Vec2 p) const {
        const int w = display.width(), h = display.height();
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        const size_t i = (static_cast<size_t>(h - 1 - y) * w + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    eng::Display display;  // declared first: closed after the engine's objects are gone
    eng::Engine engine;
    eng::Input* input = nullptr;
    eng::RenderSystem* render = nullptr;
    eng::UiSystem* ui = nullptr;
    eng::Canvas* canvas = nullptr;
    std::vector<std::uint8_t> pixels;
};

}  // namespace uitest
