// The cost of one frame of steady play: the Game scene with a drink being tipped out and
// refilled, headless (software renderer, silent audio), and the heap allocations per frame.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "app/systems.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/display.h"
#include "engine/settings/settings_store.h"
#include "scenes/scenes.h"
#include "support/count_allocations.h"


namespace {

void BM_GameFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    eng::setAssetRoot(QUAFFORA_BENCH_BINARY_DIR "/assets");
    eng::setDataRoot(QUAFFORA_BENCH_BINARY_DIR "/data");
    SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    {
        eng::Display display;
        std::string error;
        eng::Display::Config cfg;
        cfg.headless = true;
        if (!display.open(cfg, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        eng::Engine engine;
        engine.setDisplay(&display);
        app::addEngineSystems(engine, true);
        eng::Input* input = engine.system<eng::Input>();
        input->setScreenSize(display.width(), display.height());
        scenes::registerAll(engine);
        scenes::setChosenDrink(engine, static_cast<int>(state.range(0)));
        scenes::createPersistentObjects(engine);
        engine.loadSceneNow("Game");
        // Warm up: the first pour, so that every texture, text and sound is loaded.
        for (int i = 0; i < 240; ++i) engine.step(1.f / 60.f);

        long frames = 0;
        alloc_count::allocations = 0;
        alloc_count::counting = true;
        for (auto _ : state) {
            // Sway the glass so the surface, the outflow and the drawing all work every frame.
            const float phase = static_cast<float>(frames % 240) / 240.f;
            input->setAccelerationOverride(eng::Vec3{phase < 0.5f ? 0.7f : -0.2f, -0.7f, 0.f});
            engine.step(1.f / 60.f);
            display.present();
            ++frames;
        }
        alloc_count::counting = false;
        state.counters["allocs_per_frame"] =
            benchmark::Counter(static_cast<double>(alloc_count::allocations.load()) / static_cast<double>(frames));
    }
    SDL_Quit();
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
