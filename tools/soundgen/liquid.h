// Textures of moving liquid shared by the pouring, drinking and slurping clips.
#pragma once

#include <cstddef>

#include "dsp.h"

namespace sg {

/// Smooth 0 -> 1 step between times a and b (seconds); 0 before a, 1 after b.
double rise(double t, double a, double b);

/// White noise limited to [lo, hi] Hz and scaled to unit RMS. With `loop` it is periodic in n.
Signal bandNoise(std::size_t n, Rng& rng, double lo, double hi, bool loop = false);

/// A random gain around 1 that wobbles at about `hz` with relative depth `depth` (never below 0):
/// the uneven splashing of a real stream.
Signal flutter(std::size_t n, Rng& rng, double hz, double depth);

/// The glass as it fills: a resonance that climbs from about 650 Hz to 3.4 kHz between t0 and t1
/// as the air column above the liquid shortens. Returns only the resonant part of `in`.
Signal fillResonance(const Signal& in, double t0, double t1, double q);

/// Scatters bubbles at `rate` per second between t0 and t1, frequencies log-uniform in
/// [fLo, fHi], amplitudes uniform in [aLo, aHi].
void bubbleShower(Signal& out, Rng& rng, double t0, double t1, double rate, double fLo, double fHi, double aLo,
                  double aHi, double xi = 0.1, Edge edge = Edge::Clip);

/// Multiplies `s` by `gain` sample by sample.
void applyGain(Signal& s, const Signal& gain);

}  // namespace sg
