// The heads-up display of the "Game" scene: the coin balance, the pulsing shake hint, the way
// back to the start screen, and the stack of dropped additives that a swipe throws.
#pragma once

#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace eng {
class Button;
class SceneObject;
class Text;
}  // namespace eng

class GameUI : public eng::Component {
public:
    /// The one GameUI of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<GameUI>& Instance(const eng::Engine& engine) { return engine.one<GameUI>(); }

    eng::Text* scorestextInGame = nullptr;
    eng::Text* shakeText = nullptr;
    eng::Button* Back = nullptr;

    /// The live stack of dropped additives (not a copy).
    std::vector<eng::Ref<eng::SceneObject>>& ReturnList() { return GOList; }
    /// Appends an additive to the stack.
    void SetSteck(eng::SceneObject* obj);
    /// Destroys obj and drops it, and every entry whose object is gone, from the stack.
    void DestroyStack(eng::SceneObject* obj);
    /// Throws every additive of the stack with an impulse of 85 × velocity.
    void shakeSwipe(eng::Vec2 velocity);
    /// The hint pulse's alpha at game clock t.
    static float hintAlpha(double t);
    /// Whether a swipe has thrown the stack and the detector has not yet reported no swipe.
    bool swipeThrown() const { return isSwipe; }

protected:
    void onCreated() override;
    void onStart() override;
    void onFrame() override;

private:
    void leaveGame();

    std::vector<eng::Ref<eng::SceneObject>> GOList;
    bool isSwipe = false;
    // The balance the score text was last written for: it is formatted again only when it changes.
};
