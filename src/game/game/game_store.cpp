/*
 * Gives code without a component a way to the running engine's settings, through one class-wide
 * reference that the holder sets on creation and clears on destruction. While it lives, the holder
 * also turns failed saves into toasts.
 */
#include "game/game/game_store.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/settings/settings_store.h"
#include "game/ads/native_featues.h"
#include "game/localisation/localization.h"

eng::SettingsStore* GameStore::get() {
    GameStore* g = Instance.get();
    return g ? &g->engine().settings() : nullptr;
}

void GameStore::createIn(eng::Engine& engine) {
    // Only a holder of this same engine stops the call; one left by another engine is replaced
    // when the new component is created.
    if (GameStore* g = Instance.get(); g && &g->engine() == &engine) return;
    eng::SceneObject* o = engine.createObject("GameStore");
    o->addComponent<GameStore>();
    engine.dontDestroyOnLoad(o);
}

void GameStore::onCreated() {
    Instance = this;
    // Play goes on in memory when progress cannot be saved; the player is told once each time
    // saving stops working.
    engine().settings().setSaveListener([this](bool saving, bool diskFull) {
        if (saving) return;
        NativeFeatues* toasts = NativeFeatues::inst(engine()).get();
        if (toasts) toasts->ShowLongToast(Localization::inst->GetString(diskFull ? "SaveDiskFull" : "SaveFailed"));
    });
}

void GameStore::onDestroyed() {
    engine().settings().setSaveListener(nullptr);
    // A newer holder may already have taken the reference, so it is cleared only if it still
    // points here.
    if (Instance.get() == this) Instance.reset();
}
