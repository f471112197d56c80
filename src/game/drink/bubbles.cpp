#include "game/drink/bubbles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/drink/drink.h"
#include "game/drink/liquid_view.h"
#include "game/drink/surface_wave.h"

namespace {

// What each cause adds to the fizz, and the most it reaches.
constexpr float kShakeFizz = 1.f;
constexpr float kPourFizz = 0.5f;
constexpr float kLandFizz = 0.25f;
constexpr float kMostFizz = 3.f;
// Bubbles a second across the drink at a fizz of 1.
constexpr float kRate = 110.f;
// A cloud where a thing lands, and a burst at a shake.
constexpr int kLandCloud = 14;
constexpr int kShakeBurst = 30;
// Seconds a burst shows.
constexpr float kBurstTime = 0.12f;
// The fizz below which the drink is still again.
constexpr float kStill = 0.03f;

}  // namespace

void Bubbles::onStart() {
    startParticles("CausedBubbles", ParticleRenderer::Look::Bubble, 2, 0x4255424Cu);
    fizzy_ = view_ && view_->fizzy;
}

bool Bubbles::make(eng::Vec2 at, float size) {
    if (!here_.inVessel(at, -size) || at.y + size >= here_.heightAt(at.x))
        return true;  // not in the liquid: nothing made, but room for more
    Particle* p = pool_.spawn();
    if (!p) return false;
    p->kind = Rising;
    p->p = at;
    p->v = {0.f, random_.range(0.5f, 1.1f)};
    p->size = size;
    p->base = size;
    p->phase = random_.range(0.f, 6.28f);
    p->life = 8.f;
    p->color = view_ ? view_->bubbleColor : eng::Color{1.f, 1.f, 1.f, 0.7f};
    return true;
}

void Bubbles::fizzAt(float worldX) {
    if (!fizzy_ || !drink_ || !drink_surface::shown(*drink_) || !here_.update(*drink_)) return;
    fizz_ = std::min(fizz_ + kLandFizz, kMostFizz);
    const float top = here_.heightAt(worldX);
    for (int i = 0; i < kLandCloud; ++i)
        if (!make({worldX + random_.range(-0.45f, 0.45f), top - random_.range(0.25f, 1.6f)},
                  random_.range(0.05f, 0.12f)))
            return;
}

void Bubbles::emitAcross(int count, float /*dt*/) {
    const SurfaceWave* wave = drink_->wave();
    if (!wave || wave->right() <= wave->left() || !drink_->waterline) return;
    const float x0 = drink_->waterline->position().x + wave->left(), x1 = drink_->waterline->position().x + wave->right();
    for (int i = 0; i < count; ++i) {
        const float x = random_.range(x0, x1);
        if (!make({x, here_.heightAt(x) - random_.range(0.3f, 5.f)}, random_.range(0.05f, 0.13f)))
            return;
    }
}

void Bubbles::advance(float dt) {
    if (!fizzy_ || !drink_ || !here_.update(*drink_)) return;
    for (Particle& p : pool_.slots())
        if (p.alive) move(p, dt);
    const bool shown = drink_surface::shown(*drink_) && drink_->space > 0.f;
    if (!shown) {
        fizz_ = 0.f;
        owed_ = 0.f;
        return;
    }
    // The causes: a shake of a drink that holds something, and a pour under way.
    int burst = 0;
    if (drink_->isShaked && !drink_->isEmpty) {
        fizz_ = std::min(fizz_ + kShakeFizz, kMostFizz);
        burst = kShakeBurst;
    }
    if (drink_->isFilling) fizz_ = std::max(fizz_, kPourFizz);
    owed_ += fizz_ * kRate * dt;
    const int n = static_cast<int>(owed_);
    owed_ -= static_cast<float>(n);
    emitAcross(burst + n, dt);
    fizz_ *= std::exp(-dt / kFizzTime);
    if (fizz_ < kStill) fizz_ = 0.f;
}

void Bubbles::move(Particle& p, float dt) {
    p.age += dt;
    if (p.kind == Bursting) {
        // Opens into a ring and fades.
        const float t = p.age / kBurstTime;
        p.size = p.base * (1.f + 0.8f * t);
        p.color.a = (view_ ? view_->bubbleColor.a : 0.7f) * std::max(1.f - t, 0.f);
        if (t >= 1.f) pool_.kill(p);
        return;
    }
    // Up in the world, faster as it grows, swaying a little; half as large again by the top.
    p.v.y += 0.8f * dt;
    p.p.y += p.v.y * dt;
    p.p.x += 0.25f * std::cos(p.age * 7.f + p.phase) * dt;
    p.size = p.base * (1.f + 0.5f * std::min(p.age / 2.f, 1.f));
    const float top = here_.heightAt(p.p.x);
    if (p.p.y + p.size * 0.5f >= top) {
        p.kind = Bursting;
        p.p.y = top - p.size * 0.3f;
        p.base = p.size;
        p.age = 0.f;
        p.v = {};
        return;
    }
    if (p.age > p.life || !here_.inVessel(p.p)) pool_.kill(p);
}
