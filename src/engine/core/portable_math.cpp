// The trigonometric functions of this process, one implementation on every target.
//
// A scenario's trace must come out the same on x86-64, on aarch64 and in the browser. The C
// libraries do not agree in the last bit: over two million float arguments in [-6, 6], glibc's and
// the browser build's libc (musl) differ for about 1.2% of sinf and cosf, 0.3% of atan2f, 2.3% of
// acosf and a few per hundred thousand of sin and cos (expf, powf, logf, log2f, sqrtf and fmodf
// agreed on every one). One such bit in the glass's turn moved a floating fruit a bit later, and
// the physics then went its own way.
//
// So this file defines those functions under their C names: the game's own calls and the physics
// library's (b2Rot::Set calls sinf and cosf; natively it is a shared library, whose references the
// executable's definitions take) all reach the code below. Each is computed in double from IEEE
// additions, multiplications, divisions and square roots only (this tree has no contraction), so
// every target rounds every step the same way; the float forms are the double results rounded once,
// which is the correctly rounded value but where it falls within 1e-16 of a tie.
//
// Accuracy: the double forms err by a few units in the last place; arguments beyond 2^20 radians
// are first brought into one turn by fmod, exactly but against double's 2 pi, so they lose accuracy
// (the same on every target). No header of the C library is included: its declarations carry
// exception specifications that these definitions would have to repeat.

namespace {

constexpr double kPi = 0x1.921fb54442d18p+1;
constexpr double kHalfPi = 0x1.921fb54442d18p+0;
constexpr double kQuarterPi = 0x1.921fb54442d18p-1;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
// pi/2 in three parts of 33 bits: k times a part is exact for |k| < 2^20.
constexpr double kHalfPiHi = 0x1.921fb544p+0;
constexpr double kHalfPiMid = 0x1.0b4611a6p-34;
constexpr double kHalfPiLo = 0x1.3198a2e037073p-69;
constexpr double kLargeArgument = 0x1p20;

bool isNan(double x) { return x != x; }
bool isInf(double x) { return x - x != 0.0 && !isNan(x); }
double abs(double x) { return x < 0.0 ? -x : x; }
double copySign(double magnitude, double sign) { return __builtin_copysign(magnitude, sign); }

// sin and cos of r in [-pi/4, pi/4] by their series, summed from the small end (the truncation
// error is below 1e-30 there).
double sinSeries(double r) {
    const double r2 = r * r;
    double p = 0.0;
    for (int n = 25; n >= 3; n -= 2) p = (p + 1.0) * (-r2 / (n * (n - 1.0)));
    return r + r * p;
}
double cosSeries(double r) {
    const double r2 = r * r;
    double p = 0.0;
    for (int n = 26; n >= 2; n -= 2) p = (p + 1.0) * (-r2 / (n * (n - 1.0)));
    return 1.0 + p;
}

// x = k pi/2 + r with r in about [-pi/4, pi/4]; the quadrant k mod 4.
double reduce(double x, int* quadrant) {
    if (abs(x) >= kLargeArgument) x = __builtin_fmod(x, 4.0 * kHalfPi);
    const double k = __builtin_floor(x * kTwoOverPi + 0.5);
    *quadrant = static_cast<int>(k - 4.0 * __builtin_floor(k * 0.25));
    return ((x - k * kHalfPiHi) - k * kHalfPiMid) - k * kHalfPiLo;
}

double portableSin(double x) {
    if (isNan(x) || isInf(x)) return x - x;
    int q = 0;
    const double r = reduce(x, &q);
    switch (q) {
        case 0: return sinSeries(r);
        case 1: return cosSeries(r);
        case 2: return -sinSeries(r);
        default: return -cosSeries(r);
    }
}

double portableCos(double x) {
    if (isNan(x) || isInf(x)) return x - x;
    int q = 0;
    const double r = reduce(x, &q);
    switch (q) {
        case 0: return cosSeries(r);
        case 1: return -sinSeries(r);
        case 2: return -cosSeries(r);
        default: return sinSeries(r);
    }
}

// atan of t >= 0: beyond 1 through pi/2 - atan(1/t); then halved twice (atan t = 2 atan(t / (1 +
// sqrt(1 + t^2)))) to below 0.2, where the series needs 14 terms.
double atanNonNegative(double t) {
    if (isInf(t)) return kHalfPi;
    const bool inverted = t > 1.0;
    if (inverted) t = 1.0 / t;
    for (int i = 0; i < 2; ++i) t = t / (1.0 + __builtin_sqrt(1.0 + t * t));
    const double t2 = t * t;
    double p = 0.0;
    for (int n = 29; n >= 3; n -= 2) p = 1.0 / n - t2 * p;
    const double a = 4.0 * (t - t * t2 * p);
    return inverted ? kHalfPi - a : a;
}

double portableAtan2(double y, double x) {
    if (isNan(x) || isNan(y)) return x + y;
    const bool negX = __builtin_signbit(x);
    if (y == 0.0) return negX ? copySign(kPi, y) : y;
    if (x == 0.0) return copySign(kHalfPi, y);
    if (isInf(x)) {
        if (isInf(y)) return copySign(negX ? 3.0 * kQuarterPi : kQuarterPi, y);
        return copySign(negX ? kPi : 0.0, y);
    }
    if (isInf(y)) return copySign(kHalfPi, y);
    const double a = atanNonNegative(abs(y) / abs(x));
    return copySign(negX ? kPi - a : a, y);
}

double portableAcos(double x) {
    if (isNan(x) || x > 1.0 || x < -1.0) return __builtin_nan("");
    return portableAtan2(__builtin_sqrt((1.0 - x) * (1.0 + x)), x);
}

}  // namespace

extern "C" {

double sin(double x) { return portableSin(x); }
double cos(double x) { return portableCos(x); }
void sincos(double x, double* s, double* c) {
    *s = portableSin(x);
    *c = portableCos(x);
}
double atan2(double y, double x) { return portableAtan2(y, x); }
double acos(double x) { return portableAcos(x); }

float sinf(float x) { return static_cast<float>(portableSin(x)); }
float cosf(float x) { return static_cast<float>(portableCos(x)); }
void sincosf(float x, float* s, float* c) {
    *s = static_cast<float>(portableSin(x));
    *c = static_cast<float>(portableCos(x));
}
float atan2f(float y, float x) { return static_cast<float>(portableAtan2(y, x)); }
float acosf(float x) { return static_cast<float>(portableAcos(x)); }

}  // extern "C"
