// The glass the drink is shown in, one per engine: chosen on the glass panel, cleared by its clear
// button, and told to whoever listens (the glass picture, the vessel's walls, the stored choice).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/sprite.h"

namespace eng {
class Engine;
}

class GlassChoice {
public:
    /// The number a choice of no glass has (the clear button's).
    static constexpr int kNone = -1;

    /// The glass choice of the game on `engine`.
    static GlassChoice& of(const eng::Engine& engine);

    /// The chosen glass's catalogue number, or kNone.
    int number() const { return number_; }
    /// The chosen glass's picture; empty while none is chosen.
    const eng::Sprite& picture() const { return picture_; }
    /// The chosen picture's name, or "none" while no glass is chosen.
    const std::string& name() const;

    /// Chooses glass `number`, shown as `picture`, and tells the listeners (an empty picture
    /// chooses no glass).
    void choose(int number, const eng::Sprite& picture);
    /// Chooses no glass, and tells the listeners.
    void clear() { choose(kNone, eng::Sprite{}); }

    /// Calls `changed` after every choice from now on, while `owner` lives (not now: the present
    /// choice is read from the getters).
    void listen(const eng::Object& owner, std::function<void(const GlassChoice&)> changed);

private:
    int number_ = kNone;
    eng::Sprite picture_;
    struct Listener {
        std::weak_ptr<char> life;
        std::function<void(const GlassChoice&)> changed;
    };
    std::vector<Listener> listeners_;
};
