/*
 * Shapes noise and bubbles into running liquid. Band-limited noise at unit RMS is the raw stream,
 * a slow random gain makes it waver, and a climbing band-pass adds the ring of a filling glass.
 * Showers of bubbles are added straight into the output.
 */
#include "liquid.h"

#include <algorithm>
#include <cmath>

namespace sg {

namespace {

// Silent or empty input returns before the division.
void scaleToRms(Signal& s, double target) {
    double sum = 0.0;
    for (float x : s) sum += static_cast<double>(x) * x;
    if (sum <= 0.0) return;
    const auto g = static_cast<float>(target / std::sqrt(sum / static_cast<double>(s.size())));
    for (float& x : s) x *= g;
}

}  // namespace

// The early returns also protect the division when a equals b, which then acts as a step.
double rise(double t, double a, double b) {
    if (t <= a) return 0.0;
    if (t >= b) return 1.0;
    const double u = (t - a) / (b - a);
    return u * u * (3.0 - 2.0 * u);
}

// Each filter runs twice for steeper edges. Levelling comes last, because filtering changes the
// loudness with the band's width.
Signal bandNoise(std::size_t n, Rng& rng, double lo, double hi, bool loop) {
    Signal s(n);
    for (float& x : s) x = static_cast<float>(rng.bipolar());
    auto run = loop ? filterLoop : filterOnce;
    run(s, Biquad::highpass(lo, 0.707));
    run(s, Biquad::highpass(lo, 0.707));
    run(s, Biquad::lowpass(hi, 0.707));
    run(s, Biquad::lowpass(hi, 0.707));
    scaleToRms(s, 1.0);
    return s;
}

// Gain hovers around 1 and is floored at 0, so a deep dip mutes the stream instead of inverting
// it.
Signal flutter(std::size_t n, Rng& rng, double hz, double depth) {
    Signal s(n);
    for (float& x : s) x = static_cast<float>(rng.bipolar());
    filterOnce(s, Biquad::lowpass(hz, 0.707));
    filterOnce(s, Biquad::lowpass(hz, 0.707));
    scaleToRms(s, 1.0);
    for (float& x : s) x = std::max(0.0f, 1.0f + static_cast<float>(depth) * x);
    return s;
}

Signal fillResonance(const Signal& in, double t0, double t1, double q) {
    constexpr double kSpeedOfSound = 343.0;
    constexpr double kEmptyAir = 0.13;   // m of air above the bottom of an empty glass
    constexpr double kFilledAir = 0.025;  // m left when the pour is done
    Signal out(in.size());
    Biquad bp = Biquad::bandpass(kSpeedOfSound / (4.0 * kEmptyAir), q);
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (i % 32 == 0) {
            const double p = rise(static_cast<double>(i) / kRate, t0, t1);
            const double air = kEmptyAir + (kFilledAir - kEmptyAir) * p;
            // Quarter-wave resonance: 0.13 m of air gives about 660 Hz, 0.025 m gives 3430 Hz.
            // Retuning every 32 samples keeps the filter's state, so the sweep stays smooth.
            bp.retuneBandpass(kSpeedOfSound / (4.0 * air), q);
        }
        out[i] = bp.process(in[i]);
    }
    return out;
}

void bubbleShower(Signal& out, Rng& rng, double t0, double t1, double rate, double fLo, double fHi, double aLo,
                  double aHi, double xi, Edge edge) {
    for (double t = t0 + rng.exponential(rate); t < t1; t += rng.exponential(rate))
        addBubble(out, naturalBubble(t, rng.logRange(fLo, fHi), rng.range(aLo, aHi), xi), edge);
}

void applyGain(Signal& s, const Signal& gain) {
    const std::size_t n = std::min(s.size(), gain.size());
    for (std::size_t i = 0; i < n; ++i) s[i] *= gain[i];
}

}  // namespace sg
