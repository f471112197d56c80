// Recipes of the sound controller's clips: the UI tick, the background loop, coins and the
// sounds of an additive landing in the glass.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bodies.h"
#include "liquid.h"
#include "voices.h"

namespace sg {

Signal makeClick(std::size_t n, Rng& rng) {
    Signal s(n);
    const double t0 = 0.002;
    addNoiseBurst(s, rng, t0, 0.0003, 0.0015, 0.45, Biquad::highpass(2500.0, 0.707));
    addMode(s, t0, 1150.0, 0.3, 0.008);
    addMode(s, t0, 2300.0, 1.0, 0.006);
    addMode(s, t0, 3750.0, 0.5, 0.004);
    addMode(s, t0, 5600.0, 0.25, 0.0025);
    fadeEnds(s, 0.001, 0.02);
    return s;
}

Signal makeIdle(std::size_t n, Rng& rng) {
    // Every tone is a whole number of cycles per loop, read from one sine table of the loop's
    // length, so the loop is periodic to the sample.
    std::vector<double> table(n);
    for (std::size_t i = 0; i < n; ++i) table[i] = std::sin(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n));
    const double loopSeconds = static_cast<double>(n) / kRate;
    auto cycles = [&](double hz) { return static_cast<std::size_t>(std::lround(hz * loopSeconds)); };
    auto tone = [&](std::size_t c, std::size_t i, std::size_t phase) { return table[(c * i + phase) % n]; };

    Signal s(n);

    // A soft A minor 9 pad; each note is two voices a quarter-hertz apart, beating slowly.
    struct Note {
        double hz;
        double amp;
    };
    constexpr std::array<Note, 6> chord{{
        {110.0, 1.0}, {164.81, 0.8}, {196.0, 0.55}, {246.94, 0.45}, {261.63, 0.5}, {329.63, 0.35},
    }};
    for (const Note& note : chord) {
        const std::size_t swellCycles = 1 + static_cast<std::size_t>(rng.uniform() * 2.0);  // 1 or 2 per loop
        const auto swellPhase = static_cast<std::size_t>(rng.uniform() * static_cast<double>(n));
        for (int voice = 0; voice < 2; ++voice) {
            const std::size_t c = cycles(note.hz) + static_cast<std::size_t>(voice * 2);
            const auto phase = static_cast<std::size_t>(rng.uniform() * static_cast<double>(n));
            // Table positions of the swell and of the first four harmonics, stepped without division.
            std::array<std::size_t, 5> step{swellCycles, c, 2 * c, 3 * c, 4 * c};
            std::array<std::size_t, 5> pos{swellPhase, phase, (2 * phase) % n, (3 * phase) % n, (4 * phase) % n};
            for (std::size_t i = 0; i < n; ++i) {
                const double swell = 0.65 + 0.35 * table[pos[0]];
                const double v = table[pos[1]] + table[pos[2]] / 8.0 + table[pos[3]] / 27.0 + table[pos[4]] / 64.0;
                s[i] += static_cast<float>(0.08 * note.amp * swell * v);
                for (std::size_t k = 0; k < pos.size(); ++k) {
                    pos[k] += step[k];
                    if (pos[k] >= n) pos[k] -= n;
                }
            }
        }
    }

    // The cooler's low hum in the back of the room.
    for (std::size_t i = 0; i < n; ++i)
        s[i] += static_cast<float>(0.02 * tone(cycles(60.0), i, 0) + 0.01 * tone(cycles(120.0), i, n / 7));

    // Distant murmur: darkened noise in the voice range, slowly rising and falling.
    Signal murmur = bandNoise(n, rng, 120.0, 900.0, true);
    Signal voices = bandNoise(n, rng, 350.0, 1400.0, true);
    filterLoop(voices, Biquad::bandpass(600.0, 1.2));
    for (std::size_t i = 0; i < n; ++i) {
        const double level = 0.7 + 0.2 * tone(3, i, n / 5) + 0.1 * tone(7, i, n / 3);
        const double chatter = 0.5 + 0.5 * tone(5, i, n / 2);
        s[i] += static_cast<float>(level * (0.05 * murmur[i] + 0.04 * chatter * voices[i]));
    }

    // Now and then a far-off glass touches another; whatever rings past the end comes back at the start.
    Signal clinks(n);
    const std::array<double, 3> when{0.19, 0.53, 0.81};
    for (double w : when)
        strike(clinks, rng, w * loopSeconds, rng.range(1300.0, 1700.0), 0.12, kGlass, 0.004, 0.3, Edge::Wrap);
    filterLoop(clinks, Biquad::lowpass(1800.0, 0.707));
    filterLoop(clinks, Biquad::lowpass(1800.0, 0.707));
    mix(s, clinks, 1.0);

    removeMean(s);
    return s;
}

Signal makeCoins(std::size_t n, Rng& rng) {
    Signal s(n);
    struct Hit {
        double t;
        double amp;
    };
    constexpr std::array<Hit, 7> hits{{
        {0.005, 1.0}, {0.055, 0.75}, {0.10, 0.9}, {0.17, 0.6}, {0.22, 0.7}, {0.29, 0.45}, {0.36, 0.35},
    }};
    for (const Hit& h : hits) {
        const double t = h.t + rng.range(0.0, 0.01);
        addNoiseBurst(s, rng, t, 0.0002, 0.0015, 0.5 * h.amp, Biquad::highpass(3500.0, 0.707));
        strike(s, rng, t, rng.range(1900.0, 2700.0), h.amp, kCoin, 0.003, 0.35);
        // The coin it lands on answers a little later, softer.
        strike(s, rng, t + 0.003, rng.range(2800.0, 3600.0), 0.35 * h.amp, kCoin, 0.003, 0.35);
    }
    fadeEnds(s, 0.002, 0.08);
    return s;
}

Signal makeEmptyIce(std::size_t n, Rng& rng) {
    Signal s(n);
    struct Hit {
        double t;
        double amp;
    };
    // Two cubes: the first lands and bounces, the second follows, then both settle and rattle.
    constexpr std::array<Hit, 9> hits{{
        {0.01, 1.0}, {0.09, 0.65}, {0.165, 0.5}, {0.25, 0.4}, {0.305, 0.3},
        {0.355, 0.22}, {0.395, 0.16}, {0.43, 0.12}, {0.46, 0.08},
    }};
    const double glass = 1250.0;
    for (const Hit& h : hits) {
        const double t = h.t + rng.range(0.0, 0.006);
        addNoiseBurst(s, rng, t, 0.0002, 0.0012, 0.5 * h.amp, Biquad::bandpass(rng.range(4000.0, 6500.0), 1.0));
        strike(s, rng, t, rng.range(3500.0, 5200.0), 0.45 * h.amp, kIce, 0.01, 0.3);
        strike(s, rng, t, glass, 0.5 * h.amp, kGlass, 0.002, 0.45);
        addMode(s, t, 420.0, 0.25 * h.amp, 0.018);  // the thick bottom of the glass
    }
    fadeEnds(s, 0.002, 0.1);
    return s;
}

Signal makeCoctailEmpty(std::size_t n, Rng& rng) {
    Signal s(n);
    // The last liquid through the straw: noise in a narrow band whose centre wanders as air and
    // liquid alternate, chopped into irregular gurgles.
    Signal gurgle = flutter(n, rng, 28.0, 1.1);
    Biquad bp = Biquad::bandpass(1000.0, 3.0);
    double centre = 1000.0;
    double drift = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) {
            drift = 0.97 * drift + 0.03 * rng.bipolar();
            centre = std::clamp(centre * (1.0 + 0.08 * drift), 550.0, 1900.0);
            bp.retuneBandpass(centre, 3.0);
        }
        const double env = rise(t, 0.0, 0.04) * (t < 0.45 ? 1.0 : std::exp(-(t - 0.45) / 0.09));
        s[i] += static_cast<float>(1.6 * env * gurgle[i] * gurgle[i] * bp.process(static_cast<float>(rng.bipolar())));
    }
    bubbleShower(s, rng, 0.03, 0.52, 60.0, 500.0, 1600.0, 0.08, 0.35, 0.15);

    // Then only air: a hiss that swells as the liquid gives out and dies with the last pull.
    Signal air = bandNoise(n, rng, 1800.0, 7000.0);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double env = rise(t, 0.28, 0.52) * (t < 0.55 ? 1.0 : std::exp(-(t - 0.55) / 0.06));
        s[i] += static_cast<float>(0.12 * env * air[i]);
    }
    // A few last drops fall back down the straw.
    addBubble(s, naturalBubble(0.61, 1800.0, 0.2, 0.2));
    addBubble(s, naturalBubble(0.67, 2300.0, 0.12, 0.2));
    // Heard through the liquid and the glass, nothing of it is very bright.
    filterOnce(s, Biquad::lowpass(8000.0, 0.707));
    fadeEnds(s, 0.003, 0.06);
    return s;
}

Signal makeCoktailSplash(std::size_t n, Rng& rng) {
    Signal s(n);
    const double t0 = 0.004;
    // The slap on the surface.
    addNoiseBurst(s, rng, t0, 0.0008, 0.009, 0.7, Biquad::lowpass(3500.0, 0.707));
    // The plop: the cavity behind the object closes into one large bubble whose pitch shoots up.
    addBubble(s, Bubble{t0 + 0.012, 480.0, 1.0, 45.0, 30.0});
    addBubble(s, Bubble{t0 + 0.03, 820.0, 0.35, 70.0, 20.0});
    // Droplets falling back, each with its own little bubble.
    for (int i = 0; i < 11; ++i) {
        const double t = t0 + 0.05 + 0.3 * std::pow(rng.uniform(), 1.6);
        const double fade = std::exp(-(t - t0) / 0.16);
        addBubble(s, naturalBubble(t, rng.logRange(1200.0, 3600.0), fade * rng.range(0.12, 0.4), 0.2));
        addNoiseBurst(s, rng, t, 0.0003, 0.002, 0.15 * fade, Biquad::bandpass(rng.range(2500.0, 5000.0), 1.2));
    }
    fadeEnds(s, 0.002, 0.05);
    return s;
}

}  // namespace sg
