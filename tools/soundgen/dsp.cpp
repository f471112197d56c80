/*
 * Builds sound from seeded random numbers, second-order filters and decaying sines, adding samples
 * into a caller's buffer. The bubble, mode and burst generators turn a start time into an index,
 * cap their length, and pass each sample to put(), which decides whether it is dropped or wrapped.
 * Strikes and bursts draw from the caller's Rng, so one extra or missing draw changes every random
 * choice made after it. The filtering, fading and levelling helpers then work on whole buffers in
 * place.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>

namespace sg {

// Negative times give negative indices, which put() then drops or wraps. At 44100 samples a
// second, 0.05 s becomes index 2205.
std::ptrdiff_t at(double seconds) { return static_cast<std::ptrdiff_t>(std::lround(seconds * kRate)); }

namespace {

// Spreads nearby seeds over all 64 bits; the unsigned arithmetic relies on wrapping modulo 2^64.
uint64_t splitmix(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The cast to unsigned char keeps the hash the same whether plain char is signed or not.
uint64_t fnv1a(std::string_view s) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

// A mode is not worth computing once it has fallen 100 dB below its start.
constexpr double kAudibleSpan = 11.5;

// In seconds: about 44 samples.
constexpr double kBubbleOnset = 0.001;

}  // namespace

// Setting the low bit keeps the state nonzero; from zero, the shifts in next() would return zero
// for ever.
Rng::Rng(uint64_t seed) : s_(splitmix(seed) | 1u) {}

Rng::Rng(std::string_view name) : Rng(fnv1a(name)) {}

// Only the shifts feed the state; the multiplication scrambles the returned value and is not
// stored.
uint64_t Rng::next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 0x2545F4914F6CDD1Dull;
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales by 2^-53, so the result
// cannot round up to 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::range(double a, double b) { return a + (b - a) * uniform(); }

// Both bounds must be positive. Between 500 and 2000, a draw of 0.5 gives 1000, the middle in
// octaves.
double Rng::logRange(double a, double b) { return a * std::pow(b / a, uniform()); }

double Rng::gauss() {
    const double u1 = 1.0 - uniform();  // (0, 1]: log stays finite
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
}

// Subtracting from 1 keeps the logarithm's argument above zero. A rate of 25 gives gaps averaging
// 0.04 s.
double Rng::exponential(double rate) { return -std::log(1.0 - uniform()) / rate; }

namespace {

struct Coeffs {
    double b0, b1, b2, a1, a2;
};

// The clamp keeps the frequency between 1 Hz and 21609 Hz, below half the sample rate; `q` must
// not be zero. Dividing by a0 here spares process() a sixth coefficient.
Coeffs design(double freq, double q, int kind) {
    const double w = 2.0 * kPi * std::clamp(freq, 1.0, kRate * 0.49) / kRate;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    switch (kind) {
    case 0:  // low-pass
        return {(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    case 1:  // high-pass
        return {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    default:  // band-pass, 0 dB peak
        return {alpha / a0, 0.0, -alpha / a0, -2 * cw / a0, (1 - alpha) / a0};
    }
}

}  // namespace

Biquad Biquad::lowpass(double freq, double q) {
    const Coeffs c = design(freq, q, 0);
    Biquad f;
    f.b0_ = c.b0, f.b1_ = c.b1, f.b2_ = c.b2, f.a1_ = c.a1, f.a2_ = c.a2;
    return f;
}

Biquad Biquad::highpass(double freq, double q) {
    const Coeffs c = design(freq, q, 1);
    Biquad f;
    f.b0_ = c.b0, f.b1_ = c.b1, f.b2_ = c.b2, f.a1_ = c.a1, f.a2_ = c.a2;
    return f;
}

Biquad Biquad::bandpass(double freq, double q) {
    Biquad f;
    f.retuneBandpass(freq, q);
    return f;
}

void Biquad::retuneBandpass(double freq, double q) {
    const Coeffs c = design(freq, q, 2);
    b0_ = c.b0, b1_ = c.b1, b2_ = c.b2, a1_ = c.a1, a2_ = c.a2;
}

// z1_ must be updated before z2_, because it needs the z2_ left by the previous sample. The state
// stays in double although samples are float.
float Biquad::process(float x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return static_cast<float>(y);
}

// Sums three one-pole low-passes fed by the same white sample, plus some of that sample itself;
// the pole nearest 1 supplies the slowest drift.
float PinkNoise::next(Rng& rng) {
    const double w = rng.bipolar();
    b0_ = 0.99765 * b0_ + w * 0.0990460;
    b1_ = 0.96300 * b1_ + w * 0.2965164;
    b2_ = 0.57000 * b2_ + w * 1.0526913;
    return static_cast<float>((b0_ + b1_ + b2_ + w * 0.1848) * 0.25);
}

// Adds to what is there, so sounds overlap freely. The empty check must precede the modulo, which
// would divide by zero. In C++ a remainder keeps the sign: with n = 100, index -3 stays -3 and is
// lifted to 97.
void put(Signal& out, std::ptrdiff_t i, double v, Edge edge) {
    const auto n = static_cast<std::ptrdiff_t>(out.size());
    if (n == 0) return;
    if (edge == Edge::Wrap) {
        i %= n;
        if (i < 0) i += n;
    } else if (i < 0 || i >= n) {
        return;
    }
    out[static_cast<std::size_t>(i)] += static_cast<float>(v);
}

// At 1000 Hz this gives 43 + 44.3, about 87 per second.
double bubbleDamping(double freq) { return 0.043 * freq + 0.0014 * std::pow(freq, 1.5); }

Bubble naturalBubble(double start, double freq, double amp, double xi) {
    const double d = bubbleDamping(freq);
    return {start, freq, amp, d, xi * d};
}

void addBubble(Signal& out, const Bubble& b, Edge edge) {
    const std::ptrdiff_t first = at(b.start);
    // Damping must be positive. A damping of 35 lasts 11.5 / 35, about 0.33 s.
    const auto len = static_cast<std::ptrdiff_t>(kAudibleSpan / b.damping * kRate);
    const auto n = static_cast<std::ptrdiff_t>(out.size());
    // A wrapped sound goes round the loop at most once. A clipped one starting past the end gets a
    // negative count, so its loop never runs.
    const std::ptrdiff_t count = edge == Edge::Wrap ? std::min(len, n) : std::min(len, n - first);
    double phase = 0.0;
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / kRate;
        const double f = std::min(b.freq * (1.0 + b.rise * t), kRate * 0.45);
        // A bubble grows from nothing over a millisecond; starting it at full size would click.
        const double onset = t < kBubbleOnset ? 0.5 - 0.5 * std::cos(kPi * t / kBubbleOnset) : 1.0;
        put(out, first + k, onset * b.amp * std::exp(-b.damping * t) * std::sin(phase), edge);
        // Accumulating phase keeps the sine continuous while the frequency climbs.
        phase += 2.0 * kPi * f / kRate;
    }
}

void addMode(Signal& out, double start, double freq, double amp, double tau, Edge edge) {
    // Modes at or above 19845 Hz are left out, as they would crowd or pass half the sample rate.
    if (freq >= kRate * 0.45) return;
    const std::ptrdiff_t first = at(start);
    const auto len = static_cast<std::ptrdiff_t>(kAudibleSpan * tau * kRate);
    const auto n = static_cast<std::ptrdiff_t>(out.size());
    const std::ptrdiff_t count = edge == Edge::Wrap ? std::min(len, n) : std::min(len, n - first);
    // A recursive oscillator: y[k] = amp r^k sin(wk), one multiply-add per sample.
    const double w = 2.0 * kPi * freq / kRate;
    const double r = std::exp(-1.0 / (tau * kRate));
    const double c = 2.0 * r * std::cos(w);
    const double rr = r * r;
    double prev = 0.0;
    double cur = amp * r * std::sin(w);
    // Sample 0 is sin(0) = 0, so nothing is added for it; `prev` and `cur` already hold samples 0
    // and 1.
    for (std::ptrdiff_t k = 1; k < count; ++k) {
        put(out, first + k, cur, edge);
        const double next = c * cur - rr * prev;
        prev = cur;
        cur = next;
    }
}

void strike(Signal& out, Rng& rng, double start, double base, double amp, std::span<const Partial> partials,
            double detune, double spread, Edge edge) {
    // Each partial takes two draws, pitch then weight, even when addMode() leaves it out for being
    // too high.
    for (const Partial& p : partials) {
        const double f = base * p.ratio * (1.0 + detune * rng.bipolar());
        const double a = amp * p.amp * (1.0 + spread * rng.bipolar());
        addMode(out, start, f, a, p.tau, edge);
    }
}

void addNoiseBurst(Signal& out, Rng& rng, double start, double attack, double tau, double amp, Biquad filter,
                   Edge edge) {
    const std::ptrdiff_t first = at(start);
    const auto len = static_cast<std::ptrdiff_t>((attack + kAudibleSpan * tau) * kRate);
    const auto n = static_cast<std::ptrdiff_t>(out.size());
    const std::ptrdiff_t count = edge == Edge::Wrap ? std::min(len, n) : std::min(len, n - first);
    // One draw per sample written, so a burst cut short by the buffer's end also advances the
    // generator less. With zero attack the first branch is never taken, which avoids dividing by
    // it.
    for (std::ptrdiff_t k = 0; k < count; ++k) {
        const double t = static_cast<double>(k) / kRate;
        const double env = t < attack ? t / attack : std::exp(-(t - attack) / tau);
        put(out, first + k, amp * env * filter.process(static_cast<float>(rng.bipolar())), edge);
    }
}

void filterLoop(Signal& s, Biquad filter) {
    // Output is discarded here and `s` stays untouched; only the filter's state carries over.
    for (float x : s) filter.process(x);
    for (float& x : s) x = filter.process(x);
}

void filterOnce(Signal& s, Biquad filter) {
    for (float& x : s) x = filter.process(x);
}

void mix(Signal& a, const Signal& b, double gain) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) a[i] += static_cast<float>(gain * b[i]);
}

// Fades longer than the clip are cut to its length, and where the two overlap their gains
// multiply.
void fadeEnds(Signal& s, double fadeIn, double fadeOut) {
    const auto n = static_cast<std::ptrdiff_t>(s.size());
    const std::ptrdiff_t in = std::min(at(fadeIn), n);
    const std::ptrdiff_t out = std::min(at(fadeOut), n);
    for (std::ptrdiff_t i = 0; i < in; ++i)
        s[static_cast<std::size_t>(i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / in));
    // The last sample lands exactly on zero.
    for (std::ptrdiff_t i = 0; i < out; ++i)
        s[static_cast<std::size_t>(n - 1 - i)] *= static_cast<float>(0.5 - 0.5 * std::cos(kPi * i / out));
}

void removeDc(Signal& s) { filterOnce(s, Biquad::highpass(25.0, 0.707)); }

void removeMean(Signal& s) {
    if (s.empty()) return;
    double sum = 0.0;
    for (float x : s) sum += x;
    const auto mean = static_cast<float>(sum / static_cast<double>(s.size()));
    for (float& x : s) x -= mean;
}

float peakOf(const Signal& s) {
    float p = 0.0f;
    for (float x : s) p = std::max(p, std::fabs(x));
    return p;
}

// Raises as well as lowers: a peak of 0.25 with a target of -6 dB gives a gain of about 2.
void normalise(Signal& s, double peakDb) {
    const float p = peakOf(s);
    if (p <= 0.0f) return;
    const auto g = static_cast<float>(std::pow(10.0, peakDb / 20.0) / p);
    for (float& x : s) x *= g;
}

}  // namespace sg
