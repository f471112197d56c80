// Bubbles with causes in a fizzy drink: a shake fizzes the whole drink up, a pour keeps it
// fizzing, a thing going in sets off a cloud where it lands. Each bubble rises straight up in the
// world, grows a little on its way and bursts at the (waving) surface. On top of the steady
// bubbles the liquid view draws; the drink's rules are only read. Lives on the drink's
// `waterline`; a fixed pool, and a random generator of its own forked from the game's seed.
#pragma once

#include "game/drink/particle_pool.h"

class Bubbles : public DrinkParticles {
public:
    Bubbles() : DrinkParticles(kPool) {}
    static constexpr int kPool = 128;
    /// How long (seconds, e-folding) the drink goes on fizzing after a cause.
    static constexpr float kFizzTime = 1.2f;

    /// A thing went into the drink at world x.
    void fizzAt(float worldX);

    /// How hard the drink fizzes now: 0 when nothing has set it off.
    float fizz() const { return fizz_; }

    /// One frame's work over `dt` seconds (the frame step runs it with the frame time).
    void advance(float dt);

protected:
    void onStart() override;
    void onFrame() override { advance(engine().time().deltaTime); }

private:
    enum Kind { Rising = 0, Bursting = 1 };
    bool make(eng::Vec2 at, float size);
    void emitAcross(int count, float dt);
    void move(Particle& p, float dt);

    float fizz_ = 0.f;
    float owed_ = 0.f;
    bool fizzy_ = false;
};
