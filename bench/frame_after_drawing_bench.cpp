// The game's frame without drawing beside the bare physics of the same frame (the floor that
// bench/run sets it against), each timed two ways: frame after frame, with the caches warm, and
// after a sweep through 24 MB between frames, as the game's frames run between two software
// drawings that pass the frame buffer, the pictures and the scaled copies through the caches.
// Medians per frame, in microseconds, as counters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "floors_inprocess.h"
#include "support/game_engine.h"

namespace {

std::vector<unsigned char>& sweepBuffer() {
    static std::vector<unsigned char> buffer(24u << 20);
    return buffer;
}

// One write a cache line, so that every line of the buffer passes through the caches.
void sweepCaches() {
    std::vector<unsigned char>& b = sweepBuffer();
    for (size_t i = 0; i < b.size(); i += 64) b[i] = static_cast<unsigned char>(b[i] + 1);
    benchmark::ClobberMemory();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_GameFrame(benchmark::State& state) {
    const bool sweep = state.range(0) != 0;
    game_engine::GameEngine game(QUAFFORA_BENCH_BINARY_DIR, 0);
    if (!game.ok()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.frames(240);  // poured, so things can go in
    const int things = game.dropThings(11);
    game.frames(120);  // they have landed and float
    game.engine.setDrawing(false);
    std::vector<double> us;
    for (auto _ : state) {
        if (sweep) sweepCaches();
        const auto t0 = std::chrono::steady_clock::now();
        game.frame();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        us.push_back(1e6 * s);
    }
    state.counters["things"] = things;
    state.counters["median_us"] = median(us);
    state.SetLabel(sweep ? "Game, drink 0, no drawing, caches swept between frames" : "Game, drink 0, no drawing, warm");
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Iterations(600)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_BarePhysicsFrame(benchmark::State& state) {
    const bool sweep = state.range(0) != 0;
    for (auto _ : state) {
        const std::vector<double> us =
            sweep ? bench::timeBarePhysicsFrames(11, 540, 240, sweepCaches) : bench::timeBarePhysicsFrames(11, 540, 240);
        state.counters["median_us"] = median(us);
    }
    state.SetLabel(sweep ? "11 things, caches swept between frames" : "11 things, warm");
}
BENCHMARK(BM_BarePhysicsFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
