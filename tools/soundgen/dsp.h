// Building blocks of the synthesiser: a seeded noise source, filters, envelopes and the
// physical little sounds (bubbles, struck modes) that the clips are assembled from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sg {

inline constexpr double kRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;

/// A mono clip in floating point, nominally within [-1, 1] before normalising.
using Signal = std::vector<float>;

/// Sample index of a time in seconds (rounded to the nearest sample).
std::ptrdiff_t at(double seconds);

/// Deterministic generator (splitmix64 seeding, xorshift64*): the same seed gives the same bank
/// on every machine, which std::*_distribution does not promise.
class Rng {
public:
    explicit Rng(uint64_t seed);
    /// Seeds from a clip name, so each clip's randomness is independent of the others.
    explicit Rng(std::string_view name);
    uint64_t next();
    /// Uniform in [0, 1).
    double uniform();
    /// Uniform in [a, b).
    double range(double a, double b);
    /// Uniform in [-1, 1).
    double bipolar() { return range(-1.0, 1.0); }
    /// Log-uniform in [a, b): even spread over octaves, for frequencies.
    double logRange(double a, double b);
    /// Standard normal (Box-Muller).
    double gauss();
    /// Waiting time to the next event of a Poisson process of `rate` events per second.
    double exponential(double rate);

private:
    uint64_t s_;
};

/// Second-order filter in transposed direct form II; the designs follow the usual cookbook forms.
class Biquad {
public:
    static Biquad lowpass(double freq, double q);
    static Biquad highpass(double freq, double q);
    /// Band-pass with 0 dB gain at the centre.
    static Biquad bandpass(double freq, double q);
    /// Re-tunes a band-pass in place, keeping its state (for sweeping resonances).
    void retuneBandpass(double freq, double q);
    float process(float x);
    void reset() { z1_ = z2_ = 0.0; }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double z1_ = 0, z2_ = 0;
};

/// Pink noise (Kellet's economy filter over white noise), roughly unit peak.
class PinkNoise {
public:
    float next(Rng& rng);

private:
    double b0_ = 0, b1_ = 0, b2_ = 0;
};

/// Where added material lands: clipped at the end of a one-shot, or wrapped round a loop so
/// that whatever rings past the end continues at the start.
enum class Edge { Clip, Wrap };

/// A decaying sine whose pitch rises: the sound of one bubble forming or collapsing.
/// `damping` is the amplitude decay rate (1/s), `rise` the relative pitch rise per second.
struct Bubble {
    double start;   // seconds
    double freq;    // Hz at the start
    double amp;
    double damping;
    double rise;
};

/// Natural damping of a bubble of resonant frequency `freq` in water (viscous, thermal, radiation).
double bubbleDamping(double freq);

/// A bubble with natural damping and a pitch rise of `xi` times its damping.
Bubble naturalBubble(double start, double freq, double amp, double xi = 0.1);

/// Adds one bubble.
void addBubble(Signal& out, const Bubble& b, Edge edge = Edge::Clip);

/// Adds a struck mode: a sine of `freq` starting at phase 0, amplitude `amp`, time constant `tau`.
void addMode(Signal& out, double start, double freq, double amp, double tau, Edge edge = Edge::Clip);

/// One partial of a struck body, as a ratio to its lowest mode.
struct Partial {
    double ratio;
    double amp;
    double tau;  // seconds
};

/// Strikes a body with the given partials at base frequency `base`, each partial detuned by
/// up to `detune` (relative) and weighted by up to ±`spread` so no two hits sound identical.
void strike(Signal& out, Rng& rng, double start, double base, double amp, std::span<const Partial> partials,
            double detune = 0.004, double spread = 0.3, Edge edge = Edge::Clip);

/// Adds a burst of filtered white noise: linear attack, then exponential decay with `tau`.
void addNoiseBurst(Signal& out, Rng& rng, double start, double attack, double tau, double amp, Biquad filter,
                   Edge edge = Edge::Clip);

/// Adds `v` at sample `i`, wrapping or dropping it past either end.
void put(Signal& out, std::ptrdiff_t i, double v, Edge edge);

/// Runs `filter` over a loop as if it had been playing forever: one pass warms it up on the tail,
/// the second is kept, so the result is periodic to far below one quantisation step.
void filterLoop(Signal& s, Biquad filter);

/// Runs `filter` over a one-shot from silence.
void filterOnce(Signal& s, Biquad filter);

/// Adds `b` scaled by `gain` into `a` (b may be shorter).
void mix(Signal& a, const Signal& b, double gain);

/// Raised-cosine fades at both ends, so a one-shot starts and stops without a click.
void fadeEnds(Signal& s, double fadeIn, double fadeOut);

/// Removes the DC offset of a one-shot with a gentle high-pass.
void removeDc(Signal& s);

/// Removes the mean of a loop (keeps it periodic).
void removeMean(Signal& s);

/// Scales to a peak of `peakDb` dBFS; a silent signal stays silent.
void normalise(Signal& s, double peakDb);

/// Largest magnitude.
float peakOf(const Signal& s);

}  // namespace sg
