// A fixed pool of small round particles in the drink (stream, drops, bubbles) and the renderer
// that draws the live ones in one call: the pool is made once, so no frame allocates, and the
// particles are triangles of a picture of our own, so no frame makes a picture either.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/random.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

namespace eng {
class Texture;
}  // namespace eng
class Drink;
class LiquidView;
class SurfaceWave;

/// One particle, in world units (the waterline's frame is level, so world axes are its axes).
struct Particle {
    eng::Vec2 p{}, v{};
    float size = 0.f;   // diameter, world units
    float age = 0.f;    // seconds since it was made
    float life = 0.f;   // seconds it may last at most
    int kind = 0;       // what it is to its owner
    float base = 0.f;   // its size when it was made
    float phase = 0.f;  // of its sway
    eng::Color color{};
    bool alive = false;
};

/// A fixed number of particles; a spawn into a full pool gives nothing.
class ParticlePool {
public:
    explicit ParticlePool(int capacity) : slots_(static_cast<size_t>(capacity)) {}
    /// A free particle, or null when every one is alive.
    Particle* spawn();
    void kill(Particle& p) {
        if (p.alive) --alive_;
        p.alive = false;
    }
    void clear();
    int alive() const { return alive_; }
    int capacity() const { return static_cast<int>(slots_.size()); }
    std::vector<Particle>& slots() { return slots_; }
    const std::vector<Particle>& slots() const { return slots_; }

private:
    std::vector<Particle> slots_;
    size_t next_ = 0;
    int alive_ = 0;
};

/// Draws a pool's live particles as discs (or rings for bubbles), stretched along their velocity
/// by `streak` seconds of travel.
class ParticleRenderer : public eng::Renderer {
public:
    enum class Look { Drop, Bubble };

    ParticlePool* pool = nullptr;
    Look look = Look::Drop;
    float streak = 0.f;

    /// Made on an object of the drink's layer: the picture for the look, the buffers for the pool.
    void prepare(ParticlePool& from, Look as);
    eng::Bounds bounds() const override;

private:
    void draw(eng::RenderSystem& system, const eng::ViewTransform& view) override;

    std::shared_ptr<eng::Texture> picture_;
    std::vector<eng::Vertex> vertices_;
    std::vector<int> indices_;
};

namespace drink_surface {

/// The drink's vessel and surface as they stand this frame, read once (a corner's world position
/// walks its parents) and asked per particle.
class Here {
public:
    /// Reads them from the drink; false when it has no vessel or surface yet.
    bool update(const Drink& drink);
    /// World height of the drawn surface (the level one and its wave) at world x.
    float heightAt(float worldX) const;
    /// Whether the world point lies inside the vessel, `margin` world units out counting as in.
    bool inVessel(eng::Vec2 p, float margin = 0.f) const;

private:
    std::array<eng::Vec2, 4> normal_{};  // of each edge, into the vessel
    std::array<float, 4> offset_{};
    float levelX_ = 0.f, levelY_ = 0.f;
    const SurfaceWave* wave_ = nullptr;
    bool valid_ = false;
};

/// The waterline's own renderer is on: the liquid shows.
bool shown(const Drink& drink);

}  // namespace drink_surface

/// What the drink's particle pictures share: the drink and its liquid view (found at start on the
/// `waterline` they live on), a pool drawn by a renderer of its own on the drink's layer, and a
/// random generator forked from the game's seed, so the game's own random numbers are untouched.
class DrinkParticles : public eng::Component {
public:
    /// Particles alive now, and the most there can be.
    int alive() const { return pool_.alive(); }
    int capacity() const { return pool_.capacity(); }

protected:
    explicit DrinkParticles(int capacity) : pool_(capacity) {}
    /// At start: finds the drink, makes the renderer (on a child named `name`, drawn `order` above
    /// the liquid view's own order) and forks the random generator with `salt`.
    void startParticles(const char* name, ParticleRenderer::Look look, int order, std::uint32_t salt);

    Drink* drink_ = nullptr;
    LiquidView* view_ = nullptr;
    ParticlePool pool_;
    ParticleRenderer* renderer_ = nullptr;
    eng::Random random_;
    drink_surface::Here here_;  // updated at the start of every frame's work
};

