/*
 * Keeps a component alive across scene loads so that static code can reach the engine's settings
 * through it.
 */
#include "game/game/game_store.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

eng::SettingsStore* GameStore::get() {
    GameStore* g = Instance.get();
    return g ? &g->engine().settings() : nullptr;
}

void GameStore::createIn(eng::Engine& engine) {
    if (GameStore* g = Instance.get(); g && &g->engine() == &engine) return;
    eng::SceneObject* o = engine.createObject("GameStore");
    o->addComponent<GameStore>();
    engine.dontDestroyOnLoad(o);
}

void GameStore::onCreated() { Instance = this; }

void GameStore::onDestroyed() {
    // A newer holder may already have taken the reference, so only its current owner clears it.
    if (Instance.get() == this) Instance.reset();
}
