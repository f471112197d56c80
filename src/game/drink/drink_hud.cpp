/*
 * Links the drink to the current HUD through references that may go empty, and keeps the stack of
 * additives.
 */
#include "game/drink/drink_hud.h"

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

DrinkHud& DrinkHud::of(const eng::Engine& engine) { return engine.held<DrinkHud>(); }

void DrinkHud::attach(eng::Component& hud, eng::SceneObject* shakeHint) {
    hud_ = &hud;
    hint_ = shakeHint;
    // Entries left from an earlier HUD must not carry over.
    things_.clear();
}

eng::SceneObject* DrinkHud::canvas() const {
    eng::Component* hud = hud_.get();
    return hud ? &hud->object() : nullptr;
}

void DrinkHud::drop(const eng::SceneObject* obj) {
    std::vector<eng::Ref<eng::SceneObject>> kept;
    kept.reserve(things_.size());
    // Copying the survivors forward keeps the stack's order.
    for (auto& r : things_) {
        eng::SceneObject* o = r.get();
        if (o && o != obj) kept.push_back(r);
    }
    things_.swap(kept);
}
