// The drink's wave logic per frame with eleven things in it: one fixed step of the wave, the
// things hitting it and floating on it (each reads the surface where it floats, as buoyancy
// does), and the heights the liquid view draws, beside its floor: the same arithmetic (four damped
// oscillators, the same heights at the same places) on plain arrays in one bare loop, with no
// component, no vessel fit and no clipping. Printed as a ratio after both have run.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "game/drink/surface_wave.h"

namespace {

constexpr int kThings = 11;
constexpr float kDt = 0.02f;
constexpr float kPi = 3.14159265358979f;

// The vessel of a 540 x 960 view turned by 30 degrees, the surface a little above its centre.
std::array<eng::Vec3, 4> tiltedVessel() {
    const float c = std::cos(kPi / 6.f), s = std::sin(kPi / 6.f), hw = 3.4125f, hh = 5.6f;
    std::array<eng::Vec3, 4> ring;
    const float xs[4] = {-hw, hw, hw, -hw}, ys[4] = {-hh, -hh, hh, hh};
    for (int i = 0; i < 4; ++i) ring[static_cast<size_t>(i)] = {xs[i] * c - ys[i] * s, xs[i] * s + ys[i] * c, 0.f};
    return ring;
}

double waveNs = 0.0, floorNs = 0.0;

void BM_WaveLogicElevenThings(benchmark::State& state) {
    const auto ring = tiltedVessel();
    SurfaceWave wave;
    float sink = 0.f;
    long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // A turn that keeps changing a little, a shake now and then: the wave never dies out.
        const float turn = 20.f * std::sin(static_cast<float>(frames) * 0.05f);
        wave.step(ring, 0.f, 0.5f, turn, kDt);
        if (frames % 30 == 0) wave.shake({0.4f, 0.2f, 0.f});
        for (int k = 0; k < kThings; ++k) {
            const float x = -2.5f + 0.5f * static_cast<float>(k);
            wave.hit(x, k == frames % kThings ? 2.f : 0.5f);
            sink += wave.reliefAt(x);
        }
        for (int j = 0; j <= SurfaceWave::kColumns; ++j) sink += wave.height(wave.column(j));
        sink += wave.amplitude() + wave.energy();
        benchmark::DoNotOptimize(sink);
        ++frames;
    }
    waveNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
             static_cast<double>(frames);
}

// The floor: four oscillators stepped and summed at the same places, nothing else.
void BM_WaveFloorPlainArrays(benchmark::State& state) {
    std::array<float, 4> a{0.1f, 0.05f, 0.02f, 0.01f}, v{};
    std::array<float, 4> w{};
    for (int m = 0; m < 4; ++m) w[static_cast<size_t>(m)] = 2.f * kPi * 1.1f * std::sqrt(static_cast<float>(m + 1));
    const float left = -3.9f, right = 3.9f;
    auto height = [&](float x) {
        const float u = (x - left) / (right - left);
        float h = 0.f;
        for (int m = 0; m < 4; ++m) {
            const float k = static_cast<float>(m / 2 + 1);
            h += a[static_cast<size_t>(m)] * (m % 2 == 0 ? std::sin(2.f * kPi * k * u)
                                                         : 0.5f * (std::cos(2.f * kPi * k * u) - std::cos(2.f * kPi * (k + 1.f) * u)));
        }
        return h;
    };
    float sink = 0.f;
    long frames = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (size_t m = 0; m < 4; ++m) {
            v[m] += (-w[m] * w[m] * a[m] - 4.f * v[m]) * kDt;
            a[m] += v[m] * kDt;
        }
        if (frames % 30 == 0) v[0] += 0.4f;
        for (int k = 0; k < kThings; ++k) sink += height(-2.5f + 0.5f * static_cast<float>(k));
        float most = 0.f;
        for (int j = 0; j <= SurfaceWave::kColumns; ++j) {
            const float h = height(left + (right - left) * static_cast<float>(j) / SurfaceWave::kColumns);
            sink += h;
            most = std::max(most, std::fabs(h));
        }
        sink += most;
        benchmark::DoNotOptimize(sink);
        ++frames;
    }
    floorNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() /
              static_cast<double>(frames);
}

BENCHMARK(BM_WaveLogicElevenThings);
BENCHMARK(BM_WaveFloorPlainArrays);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (waveNs > 0.0 && floorNs > 0.0)
        std::printf("wave logic per frame, 11 things: %.2f us; floor (plain arrays): %.2f us; ratio %.2f; goal < 20 us: %s\n",
                    waveNs / 1000.0, floorNs / 1000.0, waveNs / floorNs, waveNs < 20000.0 ? "met" : "missed");
    return 0;
}
