#include "game/drink/pour_stream.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/drink/drink.h"
#include "game/drink/liquid_view.h"
#include "game/drink/surface_wave.h"

namespace {

// Particles a second of a stream just over the rim, and more for each share of `bandwidth`.
constexpr float kRate = 150.f;
constexpr float kRatePerBand = 450.f;
// Seconds of travel a drop is drawn stretched over.
constexpr float kStreak = 0.1f;
// World units a second squared by which the running liquid speeds up on its way to the opening.
constexpr float kSpeedUp = 14.f;

eng::Color mix(eng::Color a, eng::Color b, float t, float alpha) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, alpha};
}

eng::Vec2 xy(eng::Vec3 v) { return {v.x, v.y}; }

}  // namespace

void PourStream::onStart() {
    startParticles("Stream", ParticleRenderer::Look::Drop, 4, 0x53545245u);
    renderer_->streak = kStreak;
}

int PourStream::splashing() const {
    int n = 0;
    for (const Particle& p : pool_.slots()) n += p.alive && p.kind == Splash;
    return n;
}

void PourStream::advance(float dt) {
    if (!drink_ || !here_.update(*drink_)) return;
    for (Particle& p : pool_.slots())
        if (p.alive) move(p, dt);
    if (drink_->bandwidth > 0.f && drink_->space > 0.f && drink_surface::shown(*drink_)) emit(dt);
    else owed_ = 0.f;
}

void PourStream::move(Particle& p, float dt) {
    p.age += dt;
    if (p.kind != Stream) p.v.y -= kGravity * dt;
    // In the glass the liquid speeds up towards the opening, up to the speed the depth over the
    // rim gives it.
    else if (p.v.length() < p.phase) p.v += p.v * (kSpeedUp * dt / std::max(p.v.length(), 1e-3f));
    p.p += p.v * dt;
    const bool in = here_.inVessel(p.p);
    if (p.kind == Stream && !in) {
        // Over the rim the stream comes apart: each piece falls on as a drop of its own.
        p.kind = Drop;
        p.v += {random_.range(-0.5f, 0.5f), random_.range(-0.3f, 0.5f)};
        p.size *= random_.range(0.6f, 0.9f);
    }
    const bool fellBack = p.kind == Splash && p.v.y < 0.f && p.p.y < here_.heightAt(p.p.x);
    // The vessel is the view: a drop wholly outside it has left the view, back to the pool.
    const float extent = p.size + p.v.length() * kStreak;
    if (fellBack || !here_.inVessel(p.p, extent)) {
        ++returned_;
        pool_.kill(p);
    } else if (p.age > p.life) {
        ++expired_;
        pool_.kill(p);
    }
}

void PourStream::emit(float dt) {
    // The rim's low corner, and the opening: the stretch of the rim from it to where the rim
    // comes up out of the liquid.
    const Drink& d = *drink_;
    if (!d.points[2] || !d.points[3] || !d.points[0] || !d.waterline) return;
    eng::Vec2 low = xy(d.points[2]->point->position()), high = xy(d.points[3]->point->position());
    if (high.y < low.y) std::swap(low, high);
    const float level = d.waterline->position().y;
    const eng::Vec2 rim = high - low;
    const float rimLength = rim.length();
    if (rimLength <= 0.f) return;
    const eng::Vec2 along = rim / rimLength;
    const float open = high.y > level ? rimLength * std::clamp((level - low.y) / (high.y - low.y), 0.f, 1.f) : rimLength;
    // Into the glass from the rim: the drink's own down.
    eng::Vec2 inward = xy(d.points[0]->point->position() - d.points[3]->point->position());
    const float inLength = inward.length();
    if (inLength <= 0.f) return;
    inward = inward / inLength;

    const float band = std::clamp(d.bandwidth, 0.f, 1.f);
    const float reach = 0.6f + 2.4f * band;  // how far into the glass the running liquid shows
    const eng::Color body = view_ ? view_->top : eng::Color{0.8f, 0.8f, 0.9f, 1.f};
    const eng::Color light = view_ ? view_->surfaceColor : eng::Color::white();
    owed_ += (kRate + kRatePerBand * band) * dt;
    for (; owed_ >= 1.f; owed_ -= 1.f) {
        const float s = random_.value();
        const eng::Vec2 atRim = low + along * (open * s);
        const eng::Vec2 at = atRim + inward * random_.range(0.f, reach);
        const float depth = level - at.y;  // under the surface
        if (depth <= 0.f) continue;
        Particle* p = pool_.spawn();
        if (!p) {
            owed_ = 0.f;
            break;
        }
        // Out over the rim as fast as the depth of liquid over it drives it, and towards the low
        // corner, where the opening is deepest.
        const float head = std::max(level - atRim.y, 0.f);
        const float speed = std::clamp(std::sqrt(2.f * kGravity * head) * 0.7f, 1.2f, 7.f);
        p->kind = Stream;
        p->p = at;
        const float start = 0.3f * speed;
        p->v = inward * (-start) - along * (start * 0.35f * s);
        p->phase = speed;  // the speed it reaches
        p->size = random_.range(0.07f, 0.14f) * (0.7f + 0.8f * band);
        p->base = p->size;
        p->life = 2.f;
        p->color = mix(body, light, random_.range(0.3f, 0.7f), random_.range(0.3f, 0.6f));
    }
}

void PourStream::splash(float worldX, float speed) {
    if (!drink_ || speed < SurfaceWave::kSplashSpeed || !drink_surface::shown(*drink_) || !here_.update(*drink_)) return;
    const float y = here_.heightAt(worldX);
    const int n = std::clamp(static_cast<int>(speed * 2.5f), 5, 16);
    const float up = std::min(speed, 6.f) * 0.75f;
    const eng::Color body = view_ ? view_->top : eng::Color{0.8f, 0.8f, 0.9f, 1.f};
    const eng::Color light = view_ ? view_->surfaceColor : eng::Color::white();
    for (int i = 0; i < n; ++i) {
        Particle* p = pool_.spawn();
        if (!p) return;
        p->kind = Splash;
        p->p = {worldX + random_.range(-0.3f, 0.3f), y + 0.02f};
        p->v = {random_.range(-1.4f, 1.4f), up * random_.range(0.45f, 1.f)};
        p->size = random_.range(0.07f, 0.15f);
        p->base = p->size;
        p->life = 1.5f;
        p->color = mix(body, light, random_.range(0.1f, 0.4f), 0.92f);
    }
}
