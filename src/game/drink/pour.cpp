// Where the pour is decided: a shake (or F) fills an empty glass until its sound ends or it is
// four-fifths full; while the surface stands above the rim (Drink::bandwidth, measured each fixed
// step in drink.cpp) the drink runs out over it; an emptied glass pays its reward once.
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "game/drink/drink.h"
#include "game/drink/drink_hud.h"
#include "game/drink/thing.h"
#include "game/wallet/wallet.h"

namespace {

bool isPlaying(const eng::AudioSource* s) { return s && s->isPlaying(); }

}  // namespace

void Drink::Fill() {
    if (isFilling) return;
    isFilling = true;
    const float len = inAudioSource && inAudioSource->clip() ? inAudioSource->clip()->length() : 0.f;
    timer = std::ceil(len);
    if (inAudioSource) {
        inAudioSource->play();
        inAudioSource->setTime(0.f);
    }
    CheckThings();
}

void Drink::CheckThings() {
    bool made = false;
    for (Things& t : things) {
        if (t.thing || t.prefab.empty()) continue;
        eng::SceneObject* copy = engine().instantiate(t.prefab, t.prefabPosition, t.prefabRotation);
        if (!copy) continue;
        copy->setActive(true);
        t.thing = copy;
        made = true;
    }
    if (made && thingsSound && inAudioSource) inAudioSource->playOneShot(thingsSound);
}

void Drink::Filling() {
    const float dt = engine().time().deltaTime;
    if (isFilling) {
        if (timer < 0.f || relativeSpace > 0.8f) {
            if (inAudioSource) inAudioSource->stop();
            isFilling = false;
            if (bubblesSound && !isPlaying(shakeAudioSource) && relativeSpace > 0.4f) shakeAudioSource->play();
        } else {
            timer -= dt;
            relativeSpace += dt * fillRate;
            if (bubblesSound && !isPlaying(inAudioSource) && !isPlaying(shakeAudioSource) && relativeSpace > 0.4f)
                shakeAudioSource->play();
        }
        isEmpty = false;
    } else if (relativeSpace < 0.05f && !isEmpty) {
        isEmpty = true;
    }

    if (bandwidth > 0.f && space > 0.f) {
        relativeSpace -= (bandwidth * 0.8f + 0.2f) * outflowRate * dt;
        if (relativeSpace < 0.f) relativeSpace = 0.f;
        if (outAudioSource && !outAudioSource->isPlaying()) outAudioSource->play();
    } else if (outAudioSource && outAudioSource->isPlaying()) {
        outAudioSource->pause();
    }

    if (eng::SceneObject* hint = DrinkHud::of(engine()).shakeHint()) {
        if (isEmpty && !hint->activeSelf()) hint->setActive(true);
        if (!isEmpty && hint->activeSelf()) hint->setActive(false);
    }

    if (isEmpty) {
        if (!addedScores) {
            Wallet& wallet = Wallet::of(engine());
            wallet.earn(wallet.prices().emptiedGlassReward(isC_thing));
            addedScores = true;
        }
        isC_thing = false;
        // Once per stay in the empty state, not every frame of it: the log must not grow while
        // an empty glass waits for a shake.
        if (!thingFalseLogged_) engine().recorder().log("thing false");
        thingFalseLogged_ = true;
        if (isShaked) Fill();
        if (const eng::Input* in = engine().input(); in && in->getKeyDown(eng::Key::F)) Fill();
    } else {
        if (!isC_thing && engine().findComponent<Thing>()) {
            engine().recorder().log("thing true");
            isC_thing = true;
        }
        addedScores = false;
        thingFalseLogged_ = false;
    }
}
