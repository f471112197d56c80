// The liquid leaving the glass: while the surface stands above the rim, a stream runs out over the
// low corner, as wide as the opening and as fast as the depth over the rim makes it, and breaks
// into drops that fall out of the view; a thing falling into the drink throws up a short splash.
// A picture of the pour only: it reads the drink and never changes what the drink does. It lives
// on the drink's `waterline`; its particles are a fixed pool and their chance has a generator of
// its own (forked from the game's seed), so the game's own random numbers are untouched.
#pragma once

#include "game/drink/particle_pool.h"

class PourStream : public DrinkParticles {
public:
    PourStream() : DrinkParticles(kPool) {}
    static constexpr int kPool = 384;
    /// World units a second squared, straight down in the world: the device's gravity, which on the
    /// screen points along the tilt (the drink's camera turns with the device).
    static constexpr float kGravity = 9.81f;

    /// A thing went into the drink at world x, going down at `speed` world units a second.
    void splash(float worldX, float speed);

    /// Of the particles alive (the stream in the glass, its drops and the splash's), the splash's.
    int splashing() const;
    /// Particles given back to the pool since the start: those that left the view (or fell back
    /// into the drink), and those that outlived their time (none, unless something is wrong).
    long returned() const { return returned_; }
    long expired() const { return expired_; }

    /// One frame's work over `dt` seconds (the frame step runs it with the frame time).
    void advance(float dt);

protected:
    void onStart() override;
    void onFrame() override { advance(engine().time().deltaTime); }

private:
    enum Kind { Stream = 0, Drop = 1, Splash = 2 };
    void emit(float dt);
    void move(Particle& p, float dt);

    float owed_ = 0.f;  // particles the flow has earned but not yet made
    long returned_ = 0;
    long expired_ = 0;
};
