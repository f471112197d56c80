/*
 * Runs the game screen each frame: it pulses the hint, checks the back key and turns the swipe
 * direction published by the detector into impulses on the stacked additives. The stack holds
 * references that can go empty, so its users check each entry. The isSwipe flag links frames,
 * letting one swipe throw only once.
 */
#include "game/game/game_ui.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/sound_controller.h"
#include "game/game/swipe_manager.h"
#include "game/localisation/localization.h"
#include "game/shop/back_key_router.h"
#include "game/wallet/wallet.h"

void GameUI::onCreated() {
    Instance(engine()) = this;
    if (shakeText) shakeText->text = Localization::inst->GetLabel("game_shake");
}

void GameUI::onStart() {
    if (scorestextInGame)
        Wallet::of(engine()).listen(*this, [this](double coins) { scorestextInGame->text = Wallet::shownText(coins); });
    if (Back) Back->onClick.addListener([this] { leaveGame(); });
}

float GameUI::hintAlpha(double t) {
    // Ping-pong over 0.8 s: up from 0.2 to 1.0 and back, every 1.6 s.
    const float m = static_cast<float>(std::fmod(t, 1.6));
    // At t = 2.0, m is 0.4 and p is 0.8 - 0.4 = 0.4, which gives an alpha of 0.6.
    const float p = 0.8f - std::fabs(m - 0.8f);
    return 0.2f + p;
}

void GameUI::onFrame() {
    if (shakeText && shakeText->object().activeSelf())
        shakeText->color = {1.f, 1.f, 1.f, hintAlpha(engine().time().time)};

    if (BackKey::pressedForScreen(engine())) leaveGame();

    // isSwipe is a latch that only None releases: a drag that turns from Up to Left without a None
    // between throws once, as Up. Down neither throws nor releases it.
    switch (SwipeManager::swipeDirection(engine())) {
        case Swipe::None: isSwipe = false; break;
        case Swipe::Up:
            if (!isSwipe) shakeSwipe({engine().random().range(-0.1f, 0.1f), 0.6f});
            break;
        case Swipe::Left:
            if (!isSwipe) shakeSwipe({engine().random().range(-0.41f, -0.21f), 0.2f});
            break;
        case Swipe::Right:
            if (!isSwipe) shakeSwipe({engine().random().range(0.21f, 0.41f), 0.2f});
            break;
        case Swipe::Down: break;
    }
}

void GameUI::SetSteck(eng::SceneObject* obj) { GOList.emplace_back(obj); }

void GameUI::DestroyStack(eng::SceneObject* obj) {
    engine().destroy(obj);
    std::vector<eng::Ref<eng::SceneObject>> kept;
    kept.reserve(GOList.size());
    for (auto& r : GOList) {
        eng::SceneObject* o = r.get();
        // The comparison with obj is needed because destruction completes only at the end of the
        // frame, so its reference may still resolve here.
        if (o && o != obj) kept.push_back(r);
    }
    GOList.swap(kept);
}

void GameUI::shakeSwipe(eng::Vec2 velocity) {
    isSwipe = true;
    for (auto& r : GOList) {
        eng::SceneObject* o = r.get();
        if (!o || o->isDestroying()) continue;
        // An upward swipe of 0.6 becomes an impulse of 51, with at most 8.5 to either side.
        if (auto* body = o->getComponent<eng::RigidBody2D>()) body->addImpulse(velocity * 85.f);
    }
}

void GameUI::leaveGame() {
    if (SoundController* sc = SoundController::Instance(engine()).get()) sc->AllStop();
    playClick(engine());
    engine().loadScene("Start");
}
