#include "game/drink/thing.h"

#include "engine/core/engine.h"
#include "game/drink/bubbles.h"
#include "game/drink/drink.h"
#include "game/drink/drink_hud.h"
#include "game/drink/pour_stream.h"
#include "game/drink/surface_wave.h"
#include "game/wallet/wallet.h"

void Thing::SetUpScores(double scores, bool isEmpty) {
    scoresAdded = scores;
    tempScores = scores;
    empty = isEmpty;
}

void Thing::onStart() {
    auto drinks = engine().findComponents<Drink>();
    if (!drinks.empty()) drnk = drinks.front();
}

void Thing::onFrame() {
    if (paid_) return;
    Drink* d = drnk.get();
    if (!d) return;
    const bool E = d->isEmpty;
    const auto now = static_cast<float>(engine().time().time);
    if (E && !empty) {
        // The countdown starts on the first frame that finds the drink newly empty: seen at 10 s
        // with time at 3, the value drops to zero once the clock passes 13 s.
        timer = now;
        empty = true;
        return;
    }
    if (E && empty) {
        if (now > timer + time) scoresAdded = 0.0;
        return;
    }
    // A refill restores the full value, even after it had dropped to zero.
    scoresAdded = tempScores;
    empty = false;
}

void Thing::onFixedStep() {
    // Paying once matters: destruction completes only at the end of the frame, and a frame can
    // run several fixed steps before that.
    if (paid_) return;
    HitSurface();
    if (object().position().y < kLeaveY) {
        paid_ = true;
        Wallet::of(engine()).earn(scoresAdded);
        engine().destroy(&object());
        DrinkHud::of(engine()).drop(&object());
    }
}

void Thing::HitSurface() {
    // Falling through the surface makes a wave where it goes in.
    Drink* d = drnk.get();
    SurfaceWave* wave = d ? d->wave() : nullptr;
    const eng::Vec3 at = object().position();
    if (!wave || !d->waterline) return;
    const eng::Vec3 level = d->waterline->position();
    const bool above = at.y > level.y;
    const float dt = engine().time().fixedDeltaTime;
    if (aboveSurface_ && !above && dt > 0.f) {
        const float speed = (lastY_ - at.y) / dt;
        wave->hit(at.x - level.x, speed);
        // Going in fast (dropped or thrown, not bobbing): a splash, and fizz where it lands.
        if (speed >= SurfaceWave::kSplashSpeed) {
            if (auto* s = d->waterline->getComponent<PourStream>()) s->splash(at.x, speed);
            if (auto* b = d->waterline->getComponent<Bubbles>()) b->fizzAt(at.x);
        }
    }
    aboveSurface_ = above;
    lastY_ = at.y;
}
