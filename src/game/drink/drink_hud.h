// What the drink and its things use of the screen's heads-up display: the shake hint shown while
// the glass is empty, the canvas whose buttons the walls keep floating things below, and the
// stack of dropped additives that a swipe throws. The HUD attaches itself as it is made; until
// then, and once it is gone, there is none, and the drink shows nothing on it.
#pragma once

#include <vector>

#include "engine/core/ref.h"

namespace eng {
class Component;
class Engine;
class SceneObject;
}  // namespace eng

class DrinkHud {
public:
    /// The HUD link of the game on `engine`.
    static DrinkHud& of(const eng::Engine& engine);

    /// Attaches the HUD made now (its object is the canvas) and its shake hint; the stack starts empty.
    void attach(eng::Component& hud, eng::SceneObject* shakeHint);
    /// The attached HUD's canvas; nullptr while none is attached.
    eng::SceneObject* canvas() const;
    /// The shake hint; nullptr while no HUD with one is attached.
    eng::SceneObject* shakeHint() const { return canvas() ? hint_.get() : nullptr; }

    /// The live stack of dropped additives (not a copy).
    std::vector<eng::Ref<eng::SceneObject>>& things() { return things_; }
    /// Appends an additive to the stack.
    void push(eng::SceneObject* obj) { things_.emplace_back(obj); }
    /// Drops obj, and every entry whose object is gone, from the stack (destroying it is the caller's).
    void drop(const eng::SceneObject* obj);

private:
    eng::Ref<eng::Component> hud_;
    eng::Ref<eng::SceneObject> hint_;
    std::vector<eng::Ref<eng::SceneObject>> things_;
};
