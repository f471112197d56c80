// The real game headless inside the test process: the app's systems, services, scenes and frame
// loop, with a scenario's steps, for what a separate process cannot show (the pixels of one frame
// drawn two ways, heap allocations inside one phase of a frame).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/scenario_runner.h"
#include "engine/core/engine.h"
#include "engine/render/display.h"

namespace eng {
class RenderSystem;
}

namespace scenario_test {

class InProcessGame {
public:
    /// Opens a headless window (540x960 unless told) and arrives at the scene with the chosen
    /// drink; the scenario (a JSON array of steps, as for --scenario) plays from the first frame.
    InProcessGame(const std::string& scene, int drink, const std::string& scenarioJson, int width = 540,
                  int height = 960);
    ~InProcessGame();
    InProcessGame(const InProcessGame&) = delete;
    InProcessGame& operator=(const InProcessGame&) = delete;

    /// One frame (of 1/60 s unless told) as the app runs it: the scenario's input, the engine's
    /// step, present.
    void frame(float seconds = 1.f / 60.f);
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    /// Called in every frame right before the drawing phase and right after it.
    std::function<void()> beforeDrawing, afterDrawing;

    eng::Engine& engine() { return *engine_; }
    eng::RenderSystem& render();
    /// The back buffer as 0xAARRGGBB, row by row from the top (read before present).
    std::vector<std::uint32_t> pixels();
    /// Saves the back buffer as a PNG (read before present).
    bool savePng(const std::string& path) { return display_.savePng(path); }
    int width() const { return display_.width(); }
    int height() const { return display_.height(); }

private:
    struct SdlSession {
        SdlSession();
        ~SdlSession();
    };
    SdlSession sdl_;
    eng::Display display_;
    std::unique_ptr<eng::Engine> engine_;
    std::unique_ptr<app::ScenarioRunner> runner_;
};

}  // namespace scenario_test
