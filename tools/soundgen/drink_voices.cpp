// Recipes of the drinks' own clips: four kinds of pour, the drinking loop, fizz and the shaker.
#include <algorithm>
#include <array>
#include <cmath>

#include "bodies.h"
#include "liquid.h"
#include "voices.h"

namespace sg {

namespace {

double seconds(std::size_t i) { return static_cast<double>(i) / kRate; }

// Every pour lands in the same glass: its resonance climbs over the whole clip as it fills.
constexpr double kPourStart = 0.05;

// The stream's level over a pour: in at `on`, out between `off` and `end`.
double pourEnvelope(double t, double on, double full, double off, double end) {
    return rise(t, on, full) * (1.0 - rise(t, off, end));
}

}  // namespace

Signal makePourBottle(std::size_t n, Rng& rng) {
    Signal s(n);
    const double total = seconds(n);
    const double stop = total - 0.2;

    // Glugs: each time air forces its way up the neck, a big bubble gulps and the stream surges.
    Signal surge(n, 0.0f);
    for (double t = 0.06; t < stop - 0.05; t += 0.155 * (1.0 + 0.15 * rng.bipolar())) {
        const double strength = rng.range(0.8, 1.0);
        addBubble(s, Bubble{t, rng.range(210.0, 290.0), strength, 35.0, 6.0});
        addNoiseBurst(s, rng, t, 0.004, 0.035, 0.45 * strength, Biquad::bandpass(rng.range(600.0, 900.0), 2.5));
        for (int k = 0; k < 4; ++k)
            addBubble(s, naturalBubble(t + rng.range(0.01, 0.08), rng.logRange(500.0, 1500.0), rng.range(0.1, 0.3), 0.15));
        for (std::ptrdiff_t i = at(t); i < static_cast<std::ptrdiff_t>(n); ++i) {
            const double dt = seconds(static_cast<std::size_t>(i)) - t;
            if (dt > 0.4) break;
            surge[static_cast<std::size_t>(i)] += static_cast<float>(rise(dt, 0.0, 0.02) * std::exp(-dt / 0.07));
        }
    }

    // The stream itself, splashing into the glass.
    Signal stream = bandNoise(n, rng, 500.0, 3500.0);
    applyGain(stream, flutter(n, rng, 40.0, 0.5));
    for (std::size_t i = 0; i < n; ++i) {
        const double t = seconds(i);
        stream[i] *= static_cast<float>(pourEnvelope(t, 0.02, 0.1, stop, stop + 0.12) *
                                        (0.45 + 0.55 * std::min(1.0f, surge[i])));
    }
    mix(s, stream, 0.09);
    mix(s, fillResonance(stream, kPourStart, stop, 5.0), 0.25);

    // Liquid landing on liquid.
    bubbleShower(s, rng, 0.1, stop, 70.0, 900.0, 4000.0, 0.03, 0.12);
    return s;
}

Signal makePourCan(std::size_t n, Rng& rng) {
    Signal s(n);
    const double total = seconds(n);
    const double stop = total - 0.2;

    // The tab: a sharp crack with a little metal ping and a dull knock of the lid.
    const double crack = 0.015;
    addNoiseBurst(s, rng, crack, 0.0002, 0.0025, 1.0, Biquad::highpass(1200.0, 0.707));
    strike(s, rng, crack, 3100.0, 0.35, kCanTab);
    addMode(s, crack, 170.0, 0.4, 0.02);
    // The gas escaping.
    addNoiseBurst(s, rng, crack + 0.005, 0.004, 0.06, 0.5, Biquad::bandpass(7000.0, 0.7));
    addNoiseBurst(s, rng, crack + 0.005, 0.004, 0.035, 0.25, Biquad::highpass(3000.0, 0.707));

    // Then the pour: a brisk stream with a light glug as the can breathes through its opening.
    const double on = 0.25;
    Signal stream = bandNoise(n, rng, 700.0, 4000.0);
    applyGain(stream, flutter(n, rng, 55.0, 0.45));
    for (std::size_t i = 0; i < n; ++i) stream[i] *= static_cast<float>(pourEnvelope(seconds(i), on, on + 0.1, stop, stop + 0.14));
    mix(s, stream, 0.12);
    mix(s, fillResonance(stream, on, stop, 5.0), 0.25);
    for (double t = on + 0.05; t < stop; t += 0.1 * (1.0 + 0.2 * rng.bipolar()))
        addBubble(s, Bubble{t, rng.range(400.0, 600.0), rng.range(0.2, 0.35), 60.0, 5.0});
    // Carbonation: a dense sprinkle of tiny bubbles.
    bubbleShower(s, rng, on, stop + 0.1, 300.0, 2500.0, 8000.0, 0.01, 0.05);
    bubbleShower(s, rng, on, stop, 50.0, 1000.0, 3000.0, 0.03, 0.1);
    return s;
}

Signal makePourCarton(std::size_t n, Rng& rng) {
    Signal s(n);
    const double total = seconds(n);
    const double stop = total - 0.25;

    // The carton tips and lets go with one soft blup; afterwards it breathes now and then.
    addBubble(s, Bubble{0.05, 320.0, 0.6, 30.0, 4.0});
    addBubble(s, Bubble{0.9, 270.0, 0.3, 30.0, 4.0});
    addBubble(s, Bubble{1.7, 255.0, 0.3, 30.0, 4.0});

    // A smooth, unbroken stream: low, evenly wobbling, its climbing resonance clearly heard.
    Signal stream = bandNoise(n, rng, 200.0, 1600.0);
    applyGain(stream, flutter(n, rng, 6.0, 0.15));
    for (std::size_t i = 0; i < n; ++i) stream[i] *= static_cast<float>(pourEnvelope(seconds(i), 0.03, 0.2, stop, stop + 0.2));
    mix(s, stream, 0.12);
    mix(s, fillResonance(stream, kPourStart, stop, 6.0), 0.45);
    bubbleShower(s, rng, 0.1, stop, 18.0, 500.0, 1400.0, 0.05, 0.15);
    return s;
}

Signal makePourTap(std::size_t n, Rng& rng) {
    Signal s(n);
    const double total = seconds(n);
    const double stop = total - 0.2;

    // The valve opens with a push of gas, and the first of the stream knocks on the glass bottom.
    addNoiseBurst(s, rng, 0.01, 0.005, 0.05, 0.7, Biquad::highpass(2500.0, 0.707));
    addMode(s, 0.05, 220.0, 0.25, 0.03);

    // A hard, hissing stream under pressure; near the end it sputters as the keg line empties.
    Signal stream = bandNoise(n, rng, 1500.0, 9000.0);
    applyGain(stream, flutter(n, rng, 70.0, 0.3));
    double gate = 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = seconds(i);
        if (t > stop - 0.2 && i % 1200 == 0) gate = rng.uniform() < 0.6 ? 1.0 : 0.25;
        const double g = t > stop - 0.2 ? gate : 1.0;
        stream[i] *= static_cast<float>(pourEnvelope(t, 0.03, 0.12, stop, stop + 0.15) * g);
    }
    // The sputter's gate steps; smooth it so they do not click.
    filterOnce(stream, Biquad::lowpass(12000.0, 0.707));
    mix(s, stream, 0.12);
    mix(s, fillResonance(stream, kPourStart, stop, 4.0), 0.15);
    // Foam: a crackle of very small bubbles.
    bubbleShower(s, rng, 0.08, stop + 0.1, 450.0, 3500.0, 10000.0, 0.01, 0.04);
    return s;
}

Signal makeDrinkGulps(std::size_t n, Rng& rng) {
    Signal s(n);
    const double loop = seconds(n);
    // Three swallows a loop; each one rings past the end of the loop into its start.
    for (int g = 0; g < 3; ++g) {
        const double t = loop * (0.0667 + g / 3.0) + rng.range(-0.02, 0.02);
        // The throat closing: a short wet click.
        addNoiseBurst(s, rng, t, 0.0005, 0.004, 0.35, Biquad::bandpass(1700.0, 1.5), Edge::Wrap);
        addMode(s, t, 850.0, 0.25, 0.008, Edge::Wrap);
        // The gulp itself: a low thump and a big, slowly rising bubble of liquid going down.
        addMode(s, t + 0.01, 95.0, 0.6, 0.045, Edge::Wrap);
        addBubble(s, Bubble{t + 0.015, rng.range(170.0, 210.0), 1.0, 28.0, 4.0}, Edge::Wrap);
        addNoiseBurst(s, rng, t + 0.02, 0.015, 0.07, 0.4, Biquad::lowpass(700.0, 0.707), Edge::Wrap);
        for (int k = 0; k < 3; ++k)
            addBubble(s, naturalBubble(t + rng.range(0.06, 0.2), rng.logRange(350.0, 800.0), rng.range(0.1, 0.25)),
                      Edge::Wrap);
    }
    // Liquid moving in the mouth between swallows, rising with each one.
    Signal slosh = bandNoise(n, rng, 150.0, 1200.0, true);
    for (std::size_t i = 0; i < n; ++i) {
        const double phase = 2.0 * kPi * 3.0 * static_cast<double>(i) / static_cast<double>(n);
        s[i] += static_cast<float>(0.03 * (0.6 + 0.4 * std::cos(phase - 2.0 * kPi * 0.1)) * slosh[i]);
    }
    removeMean(s);
    return s;
}

Signal makeFizz(std::size_t n, Rng& rng) {
    Signal s(n);
    const double total = seconds(n);
    // Bubbles bursting at the surface: at first hundreds a second, then fewer and fewer.
    auto rate = [](double t) { return 900.0 * std::exp(-t / 0.6) + 30.0; };
    constexpr double kMaxRate = 930.0;
    for (double t = 0.005 + rng.exponential(kMaxRate); t < total; t += rng.exponential(kMaxRate)) {
        if (rng.uniform() * kMaxRate > rate(t)) continue;
        const double level = std::exp(-t / 1.1);
        const double u = rng.uniform();
        if (rng.uniform() < 0.75) {
            addBubble(s, naturalBubble(t, rng.logRange(2500.0, 9000.0), 0.25 * u * u * level + 0.02 * level, 0.2));
        } else {
            // Some just crack: a click with no tone.
            addNoiseBurst(s, rng, t, 0.0001, 0.0004, 0.5 * u * level, Biquad::highpass(3000.0, 0.707));
        }
    }
    // The soft hiss under it all.
    Signal hiss = bandNoise(n, rng, 5000.0, 14000.0);
    for (std::size_t i = 0; i < n; ++i) s[i] += static_cast<float>(0.03 * std::exp(-seconds(i) / 0.7) * hiss[i]);
    fadeEnds(s, 0.005, 0.25);
    return s;
}

Signal makeShakeIce(std::size_t n, Rng& rng) {
    Signal s(n);
    const double total = seconds(n);
    // Four strokes of the shaker: each one throws the ice against an end of the tin.
    constexpr std::array<double, 4> strokes{0.04, 0.34, 0.64, 0.94};
    constexpr std::array<double, 4> strength{0.9, 1.0, 0.95, 1.0};
    for (std::size_t k = 0; k < strokes.size(); ++k) {
        const double t0 = strokes[k];
        const double a = strength[k];
        strike(s, rng, t0, 1350.0, 0.5 * a, kShaker, 0.003, 0.3);
        addMode(s, t0, 120.0, 0.3 * a, 0.03);
        const int impacts = 10 + static_cast<int>(rng.uniform() * 5.0);
        for (int i = 0; i < impacts; ++i) {
            const double t = t0 + std::fabs(rng.gauss()) * 0.025;
            const double hit = a * rng.range(0.3, 1.0);
            addNoiseBurst(s, rng, t, 0.0002, rng.range(0.0015, 0.004), 0.6 * hit,
                          Biquad::bandpass(rng.logRange(2500.0, 6000.0), 1.2));
            strike(s, rng, t, rng.logRange(2200.0, 5000.0), 0.5 * hit, kIce, 0.01, 0.3);
        }
    }
    // In between, the cubes keep knocking against each other.
    for (double t = 0.05 + rng.exponential(25.0); t < total - 0.1; t += rng.exponential(25.0)) {
        const double hit = rng.range(0.05, 0.18);
        addNoiseBurst(s, rng, t, 0.0002, 0.002, hit, Biquad::bandpass(rng.logRange(3000.0, 6000.0), 1.2));
        strike(s, rng, t, rng.logRange(2500.0, 5500.0), hit, kIce, 0.01, 0.3);
    }
    fadeEnds(s, 0.003, 0.07);
    return s;
}

// The liquid swinging in the glass after a jolt: it runs up one wall and back to the other, each
// surge a swish of water on glass with a few gulping bubbles where it falls back, and a soft knock
// of the weight arriving, the second surge weaker than the first.
Signal makeSlosh(std::size_t n, Rng& rng) {
    Signal s(n);
    const double total = seconds(n);
    Signal swish = bandNoise(n, rng, 180.0, 1400.0);
    constexpr std::array<double, 2> surges{0.05, 0.5};
    constexpr std::array<double, 2> weight{1.0, 0.6};
    for (std::size_t i = 0; i < n; ++i) {
        const double t = seconds(i);
        double g = 0.0;
        for (std::size_t k = 0; k < surges.size(); ++k) {
            const double u = (t - surges[k]) / 0.32;  // each surge swells and falls over a third of a second
            if (u > 0.0 && u < 1.0) g += weight[k] * std::sin(kPi * u) * std::sin(kPi * u);
        }
        s[i] += static_cast<float>(0.22 * g * swish[i]);
    }
    for (std::size_t k = 0; k < surges.size(); ++k) {
        const double t0 = surges[k] + 0.2;
        addMode(s, t0, rng.range(95.0, 120.0), 0.35 * weight[k], 0.05);
        for (int b = 0; b < 5; ++b)
            addBubble(s, naturalBubble(t0 + rng.range(0.0, 0.15), rng.logRange(250.0, 700.0), rng.range(0.1, 0.3) * weight[k]));
    }
    filterOnce(s, Biquad::lowpass(3000.0, 0.707));
    removeDc(s);
    fadeEnds(s, 0.01, std::min(0.2, total * 0.2));
    return s;
}

}  // namespace sg
