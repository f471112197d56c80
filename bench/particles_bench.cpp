// The liquid's own logic per frame: the surface wave's step and the particles' frame (stream,
// drops, caused bubbles, a beer's head) in a lager pouring out at 70° with eleven things in it,
// fizzing, the wave kept going. Beside it, in the same run, its floor: the least work for as many
// particles (a flat array moved under gravity and tested against one bound), as a ratio. Goal:
// under 20 µs a frame, wave and particles together.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "game/drink/bubbles.h"
#include "game/drink/drink.h"
#include "game/drink/foam_head.h"
#include "game/drink/pour_stream.h"
#include "game/drink/surface_wave.h"
#include "support/game_engine.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// The floor: n particles integrated and bounded, nothing else.
double floorMicroseconds(int n, int frames) {
    struct P {
        float x, y, vx, vy;
    };
    std::vector<P> ps(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ps[static_cast<size_t>(i)] = {0.01f * static_cast<float>(i), 0.f, 1.f, 2.f};
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f)
        for (P& p : ps) {
            p.vy -= 9.81f * kDt;
            p.x += p.vx * kDt;
            p.y += p.vy * kDt;
            if (p.y < -6.f) p = {p.x, 0.f, p.vx, 2.f};
        }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ps.data());
    return std::chrono::duration<double, std::micro>(end - start).count() / frames;
}

void BM_WaveAndParticlesPerFrame(benchmark::State& state) {
    game_engine::GameEngine game(QUAFFORA_BENCH_BINARY_DIR, 0);
    if (!game.ok()) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.frames(240);  // poured, so things can go in
    const int things = game.dropThings(11);
    game.frames(120);
    game.engine.setDrawing(false);
    // Turned to 70°: pouring out over the rim.
    game.input->setAccelerationOverride(eng::Vec3{std::sin(1.2217f), -std::cos(1.2217f), 0.f});
    for (int i = 0; i < 20; ++i) game.engine.step(kDt);
    Drink* drink = game.engine.findComponent<Drink>();
    SurfaceWave* wave = drink ? drink->wave() : nullptr;
    auto* stream = drink && drink->waterline ? drink->waterline->getComponent<PourStream>() : nullptr;
    auto* bubbles = drink && drink->waterline ? drink->waterline->getComponent<Bubbles>() : nullptr;
    auto* head = drink && drink->waterline ? drink->waterline->getComponent<FoamHead>() : nullptr;
    if (!wave || !stream || !bubbles || !head || drink->bandwidth <= 0.f) {
        state.SkipWithError("no pouring drink with its wave and particles");
        return;
    }
    std::array<eng::Vec3, 4> ring;
    for (size_t i = 0; i < 4; ++i) ring[i] = drink->points[i]->point->position();
    const eng::Vec3 level = drink->waterline->position();

    // The drink itself stands still (its pour frozen where it is), so every frame does the same work.
    long frame = 0, particles = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (frame % 60 == 0) wave->shake({0.6f, 0.f, 0.f});
        if (frame % 20 == 0) bubbles->fizzAt(level.x + 0.5f * std::sin(static_cast<float>(frame)));
        wave->step(ring, level.x, level.y, drink->angleVelocity, 0.02f);
        stream->advance(kDt);
        bubbles->advance(kDt);
        head->advance(kDt);
        particles += stream->alive() + bubbles->alive();
        ++frame;
    }
    const auto end = std::chrono::steady_clock::now();
    const double ours = std::chrono::duration<double, std::micro>(end - start).count() / static_cast<double>(frame);
    const int mean = static_cast<int>(particles / std::max(frame, 1L));
    const double floor = floorMicroseconds(std::max(mean, 1), 20000);
    state.counters["things"] = things;
    state.counters["particles"] = mean;
    state.counters["us_per_frame"] = ours;
    state.counters["floor_us"] = floor;
    state.counters["ratio"] = floor > 0.0 ? ours / floor : 0.0;
    state.counters["goal_us"] = 20.0;
    state.SetLabel(ours < 20.0 ? "wave + particles, goal < 20 us: met" : "wave + particles, goal < 20 us: missed");
}
BENCHMARK(BM_WaveAndParticlesPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
