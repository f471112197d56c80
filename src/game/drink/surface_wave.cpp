#include "game/drink/surface_wave.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;
// The slowest mode's frequency, Hz; the others follow deep water's dispersion (sqrt of the order).
constexpr float kBaseHz = 1.1f;
// World units a second of mode speed given by a change of the turn of one degree a second.
constexpr float kTurnKick = 0.03f;
// Degrees a second: a smaller change of the turn makes no wave.
constexpr float kTremor = 0.5f;
// By a shake's departure of 1 g.
constexpr float kShakeKick = 1.0f;
// By a hit at 1 world unit a second.
constexpr float kHitKick = 0.3f;

float omega(int mode) { return 2.f * kPi * kBaseHz * std::sqrt(static_cast<float>(mode + 1)); }

// Where the horizontal line at y crosses the convex ring: false when it misses it.
bool crossing(const std::array<eng::Vec3, 4>& ring, float y, float& x0, float& x1) {
    bool any = false;
    for (size_t i = 0; i < 4; ++i) {
        const eng::Vec3 a = ring[i], b = ring[(i + 1) % 4];
        if ((a.y - y) * (b.y - y) > 0.f || a.y == b.y) continue;
        const float x = a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y);
        x0 = any ? std::min(x0, x) : x;
        x1 = any ? std::max(x1, x) : x;
        any = true;
    }
    return any && x1 > x0;
}

// The convex ring's lowest and highest y at x: false when x is outside it.
bool span(const std::array<eng::Vec3, 4>& ring, float x, float& y0, float& y1) {
    bool any = false;
    for (size_t i = 0; i < 4; ++i) {
        const eng::Vec3 a = ring[i], b = ring[(i + 1) % 4];
        if ((a.x - x) * (b.x - x) > 0.f || a.x == b.x) continue;
        const float y = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
        y0 = any ? std::min(y0, y) : y;
        y1 = any ? std::max(y1, y) : y;
        any = true;
    }
    return any;
}

}  // namespace

// Modes along u in 0..1 across the surface, each of zero mean and zero at both walls: modes 0 and
// 2 antisymmetric (one side up, the other down: the slosh), 1 and 3 symmetric.
float SurfaceWave::shape(int mode, float u) const {
    const float k = static_cast<float>(mode / 2 + 1);
    if (mode % 2 == 0) return std::sin(2.f * kPi * k * u);
    return 0.5f * (std::cos(2.f * kPi * k * u) - std::cos(2.f * kPi * (k + 1.f) * u));
}

void SurfaceWave::reset() {
    a_.fill(0.f);
    v_.fill(0.f);
}

bool SurfaceWave::still() const {
    for (int m = 0; m < kModes; ++m)
        if (a_[static_cast<size_t>(m)] != 0.f || v_[static_cast<size_t>(m)] != 0.f) return false;
    return true;
}

void SurfaceWave::kickMode(int mode, float velocity) { v_[static_cast<size_t>(mode)] += velocity; }

void SurfaceWave::shake(eng::Vec3 departure) {
    kickMode(0, kShakeKick * departure.x);
    kickMode(1, kShakeKick * departure.y);
    kickMode(2, 0.5f * kShakeKick * departure.y);
}

void SurfaceWave::hit(float x, float speed) {
    if (speed < kSplashSpeed || right_ <= left_ || x <= left_ || x >= right_) return;
    const float u = (x - left_) / (right_ - left_);
    for (int m = 0; m < kModes; ++m) kickMode(m, -kHitKick * speed * shape(m, u));
}

void SurfaceWave::step(const std::array<eng::Vec3, 4>& ring, float levelX, float levelY, float turnVelocity,
                       float dt) {
    levelX_ = levelX;
    float x0 = 0.f, x1 = 0.f;
    if (!crossing(ring, levelY, x0, x1)) {
        // No surface: the liquid is gone or brim-full, and nothing waves.
        reset();
        left_ = right_ = 0.f;
        hasTurn_ = false;
        return;
    }
    left_ = x0 - levelX;
    right_ = x1 - levelX;
    // A change of the turn leaves the liquid behind the vessel: it sloshes to one side.
    // The turn's spring settles by ever smaller changes: below a tremor they make no wave, so a
    // drink at rest is level again and stays so.
    const float change = turnVelocity - lastTurnVelocity_;
    if (hasTurn_ && std::fabs(change) >= kTremor) kickMode(0, -kTurnKick * change);
    lastTurnVelocity_ = turnVelocity;
    hasTurn_ = true;
    if (still() || dt <= 0.f) return;
    // Each mode a damped oscillator, stepped semi-implicitly (stable at any fixed step).
    // The most any mode could still swing: its amplitude and its rate over its frequency.
    float swing = 0.f;
    for (int m = 0; m < kModes; ++m) {
        const size_t i = static_cast<size_t>(m);
        const float w = omega(m);
        v_[i] += (-w * w * a_[i] - 2.f * kDamping * v_[i]) * dt;
        a_[i] += v_[i] * dt;
        swing += std::fabs(a_[i]) + std::fabs(v_[i]) / w;
    }
    // Below a quarter of a pixel on the largest screen it is gone: a still drink is drawn level
    // again, and what it draws stops changing (so its pictures are kept, not made frame by frame).
    if (swing < kGone) reset();
    fitInVessel(ring, levelY);
}

void SurfaceWave::fitInVessel(const std::array<eng::Vec3, 4>& ring, float levelY) {
    float scale = 1.f;
    for (int j = 1; j < kColumns; ++j) {
        const float x = column(j);
        const float h = height(x);
        if (h == 0.f) continue;
        float y0 = levelY, y1 = levelY;
        span(ring, x + levelX_, y0, y1);
        const float room = std::min(kMaxHeight, kRoomShare * (h > 0.f ? y1 - levelY : levelY - y0));
        if (std::fabs(h) > room) scale = std::min(scale, std::max(room, 0.f) / std::fabs(h));
    }
    if (scale >= 1.f) return;
    for (int m = 0; m < kModes; ++m) {
        a_[static_cast<size_t>(m)] *= scale;
        v_[static_cast<size_t>(m)] *= scale;
    }
}

float SurfaceWave::height(float x) const {
    if (right_ <= left_ || x <= left_ || x >= right_) return 0.f;
    const float u = (x - left_) / (right_ - left_);
    float h = 0.f;
    for (int m = 0; m < kModes; ++m) h += a_[static_cast<size_t>(m)] * shape(m, u);
    return h;
}

float SurfaceWave::amplitude() const {
    float most = 0.f;
    for (int j = 1; j < kColumns; ++j)
        most = std::max(most, std::fabs(height(column(j))));
    return most;
}

float SurfaceWave::energy() const {
    float e = 0.f;
    for (int m = 0; m < kModes; ++m) {
        const size_t i = static_cast<size_t>(m);
        const float w = omega(m);
        e += 0.5f * (v_[i] * v_[i] + w * w * a_[i] * a_[i]);
    }
    return e;
}

float SurfaceWave::meanArea() const {
    // The trapezoid rule over many columns; each mode is a whole number of periods.
    constexpr int n = 512;
    double sum = 0.0;
    const float w = right_ - left_;
    for (int j = 1; j < n; ++j) sum += height(left_ + w * static_cast<float>(j) / n);
    return static_cast<float>(sum * w / n);
}
