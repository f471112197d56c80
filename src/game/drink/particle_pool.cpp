/*
 * Keeps a fixed set of particle slots, turns the live ones into textured quads for a single draw
 * call, and tests points against the drink's vessel and surface. Starting a particle component
 * finds the drink, then hands its pool to a renderer on a child object; preparing that renderer
 * sizes its buffers from the pool, so it has to come before drawing. Owners then spawn, move and
 * kill particles in the shared slots, and the renderer reads the same slots when it draws. The
 * vessel test works from a snapshot that must be updated before it is queried.
 */
#include "game/drink/particle_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/drink/drink.h"
#include "game/drink/liquid_view.h"
#include "game/drink/surface_wave.h"

// The search starts just after the last slot handed out and wraps round, so it seldom walks over
// long runs of live particles. With 4 slots, next_ at 3 and slot 3 alive, k = 1 gives slot 0 and
// next_ becomes 1. An empty pool skips the loop, so the modulo never sees zero.
Particle* ParticlePool::spawn() {
    const size_t n = slots_.size();
    for (size_t k = 0; k < n; ++k) {
        Particle& p = slots_[(next_ + k) % n];
        if (p.alive) continue;
        next_ = (next_ + k + 1) % n;
        // Wipes what the slot's previous particle left, so a caller needs to set only the fields
        // it uses.
        p = Particle{};
        p.alive = true;
        ++alive_;
        return &p;
    }
    return nullptr;
}

void ParticlePool::clear() {
    for (Particle& p : slots_) p.alive = false;
    alive_ = 0;
}

namespace {

constexpr int kPicture = 32;

// A disc with a soft rim of about one and a half texels (a drop), or a thin bright ring over a
// faint inside with a highlight (a bubble).
std::vector<std::uint8_t> picturePixels(ParticleRenderer::Look look) {
    std::vector<std::uint8_t> px(static_cast<size_t>(kPicture * kPicture * 4));
    // The centre is 16 and the radius 15, leaving a one-texel margin inside the picture's border.
    const float c = kPicture * 0.5f, r = c - 1.f;
    for (int y = 0; y < kPicture; ++y)
        for (int x = 0; x < kPicture; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float edge = std::clamp((r - d) / 1.5f, 0.f, 1.f);
            float a = edge, light = 1.f;
            if (look == ParticleRenderer::Look::Bubble) {
                // The ring is brightest at d = 13 and fades to nothing 2.5 texels either side;
                // multiplying by edge below cuts it off at the disc's rim, 15.
                const float ring = std::clamp(1.f - std::fabs(d - (r - 2.f)) / 2.5f, 0.f, 1.f);
                const float hx = dx + r * 0.35f, hy = dy + r * 0.35f;
                const float spot = std::clamp(1.f - std::sqrt(hx * hx + hy * hy) / (r * 0.3f), 0.f, 1.f);
                a = std::max({0.18f * edge, ring * edge, spot});
            } else {
                light = 0.85f + 0.15f * std::clamp(1.f - d / r, 0.f, 1.f);
            }
            std::uint8_t* o = &px[static_cast<size_t>((y * kPicture + x) * 4)];
            o[0] = o[1] = o[2] = static_cast<std::uint8_t>(std::lround(255.f * light));
            o[3] = static_cast<std::uint8_t>(std::lround(255.f * a));
        }
    return px;
}

}  // namespace

// Keeps a pointer to the pool, which must therefore outlive the renderer's use of it and keep its
// capacity.
void ParticleRenderer::prepare(ParticlePool& from, Look as) {
    pool = &from;
    look = as;
    const std::vector<std::uint8_t> px = picturePixels(as);
    picture_ = eng::Texture::fromPixels(engine().display(), kPicture, kPicture, px.data());
    const size_t n = static_cast<size_t>(from.capacity());
    vertices_.assign(n * 4, eng::Vertex{});
    indices_.resize(n * 6);
    for (size_t i = 0; i < n; ++i) {
        const int b = static_cast<int>(i * 4);
        // Two triangles share the diagonal b to b + 2; quad 1 gets 4, 5, 6, 4, 6, 7. These indices
        // never change, because draw packs the visible particles into the first quads.
        const int q[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
        std::copy(q, q + 6, indices_.begin() + static_cast<std::ptrdiff_t>(i * 6));
    }
}

eng::Bounds ParticleRenderer::bounds() const {
    if (!pool || pool->alive() == 0) return {object().position(), {}};
    eng::Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const Particle& p : pool->slots()) {
        if (!p.alive) continue;
        // Deliberately roomy: the full diameter plus the full streak covers the stretched quad's
        // corners whichever way it points.
        const float r = p.size + p.v.length() * streak;
        lo = {std::min(lo.x, p.p.x - r), std::min(lo.y, p.p.y - r)};
        hi = {std::max(hi.x, p.p.x + r), std::max(hi.y, p.p.y + r)};
    }
    const eng::Vec2 both[2] = {lo, hi};
    return eng::Bounds::around(both, 2, object().position().z);
}

void ParticleRenderer::draw(eng::RenderSystem& system, const eng::ViewTransform& view) {
    if (!pool || !picture_ || pool->alive() == 0) return;
    int n = 0;
    for (const Particle& p : pool->slots()) {
        if (!p.alive || p.color.a <= 0.f || p.size <= 0.f) continue;
        // Along the way it goes, stretched by its travel; across, its size.
        const float speed = p.v.length();
        // A particle almost at rest has no usable direction, so it takes straight up instead of
        // dividing by nearly zero.
        const eng::Vec2 along = speed > 1e-4f ? p.v * (1.f / speed) : eng::Vec2{0.f, 1.f};
        const eng::Vec2 across{-along.y, along.x};
        const float half = p.size * 0.5f;
        // Half extents: size 0.1 at speed 5 with streak 0.1 gives 0.05 + 0.25 = 0.3 along, so the
        // quad is 0.6 long and 0.1 wide.
        const eng::Vec2 a = along * (half + speed * streak * 0.5f), c = across * half;
        eng::Vertex* v = &vertices_[static_cast<size_t>(n * 4)];
        // The corners go round the quad, tail first, which is the order the prepared indices rely
        // on.
        const eng::Vec2 corner[4] = {p.p - a - c, p.p - a + c, p.p + a + c, p.p + a - c};
        const eng::Vec2 uv[4] = {{0.f, 1.f}, {1.f, 1.f}, {1.f, 0.f}, {0.f, 0.f}};
        for (int k = 0; k < 4; ++k) v[k] = {view.worldToScreen(corner[k]), p.color, uv[k]};
        ++n;
    }
    if (n == 0) return;
    // Every vertex of the pool goes along (the unused ones are left over from earlier frames), so
    // the drawing's buffers reach their size at the first draw and never grow after.
    system.drawTriangles(vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(), n * 6, picture_.get(),
                         eng::BlendMode::Normal);
}

void DrinkParticles::startParticles(const char* name, ParticleRenderer::Look look, int order, std::uint32_t salt) {
    eng::SceneObject& self = object();
    // The drink is looked up on the parent and the view on this object; either may stay null, so
    // later code has to check.
    if (eng::SceneObject* root = self.parent()) drink_ = root->getComponent<Drink>();
    view_ = self.getComponent<LiquidView>();
    random_ = engine().random().fork(salt);
    eng::SceneObject* o = engine().createObject(name, &self);
    o->layer = view_ ? view_->drawLayer : self.layer;
    renderer_ = o->addComponent<ParticleRenderer>();
    renderer_->prepare(pool_, look);
    renderer_->sortingOrder = (view_ ? view_->sortingOrder : 0) + order;
}

namespace drink_surface {

bool Here::update(const Drink& drink) {
    // Cleared first, so any early return leaves inVessel answering false rather than using
    // half-updated edges.
    valid_ = false;
    if (!drink.waterline) return false;
    std::array<eng::Vec2, 4> corner;
    for (size_t i = 0; i < 4; ++i) {
        const Drink::CornerPoint* c = drink.points[i];
        if (!c || !c->point) return false;
        const eng::Vec3 w = c->point->position();
        corner[i] = {w.x, w.y};
    }
    // The ring is convex and goes round anticlockwise (lower left, lower right, upper right, upper
    // left): inside is on the left of every edge.
    for (size_t i = 0; i < 4; ++i) {
        const eng::Vec2 e = corner[(i + 1) % 4] - corner[i];
        const float len = e.length();
        if (len <= 0.f) return false;
        // The edge turned a quarter left and scaled to length 1: a floor edge running along (1, 0)
        // gets (0, 1), pointing up into the vessel. Unit length makes the dot product minus the
        // offset a distance in world units.
        normal_[i] = {-e.y / len, e.x / len};
        offset_[i] = normal_[i].x * corner[i].x + normal_[i].y * corner[i].y;
    }
    const eng::Vec3 level = drink.waterline->position();
    levelX_ = level.x;
    levelY_ = level.y;
    wave_ = drink.wave();
    valid_ = true;
    return true;
}

// Does not check valid_, so call it only after update has returned true. The wave is measured from
// the waterline's x, hence the subtraction.
float Here::heightAt(float worldX) const {
    return levelY_ + (wave_ ? wave_->height(worldX - levelX_) : 0.f);
}

bool Here::inVessel(eng::Vec2 p, float margin) const {
    if (!valid_) return false;
    for (size_t i = 0; i < 4; ++i)
        if (normal_[i].x * p.x + normal_[i].y * p.y - offset_[i] < -margin) return false;
    return true;
}

bool shown(const Drink& drink) {
    if (!drink.waterline) return false;
    const auto* r = drink.waterline->getComponent<eng::SpriteRenderer>();
    // A waterline without a sprite renderer counts as shown.
    return !r || r->enabled();
}

}  // namespace drink_surface
