// The game's own cost per frame, without drawing: the Game scene with eleven things afloat in a
// glass swayed back and forth (the surface, the outflow, buoyancy and the HUD all at work), beside
// the physics alone (the engine's world, a swayed vessel of buoyant bodies) per fixed step.
#include <benchmark/benchmark.h>

#include "support/game_engine.h"

namespace {

void BM_GameFrameWithoutDrawing(benchmark::State& state) {
    game_engine::GameEngine game(QUAFFORA_BENCH_BINARY_DIR, 0);
    if (!game.ok()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.frames(240);  // poured, so things can go in
    const int things = game.dropThings(static_cast<int>(state.range(0)));
    game.frames(120);  // they have landed and float
    game.engine.setDrawing(false);
    for (auto _ : state) game.frame();
    state.counters["things"] = things;
    state.SetLabel("Game, drink 0, glass swayed, no drawing");
}
BENCHMARK(BM_GameFrameWithoutDrawing)->Arg(11)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
