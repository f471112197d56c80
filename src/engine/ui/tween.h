// Tweens: a value (a UI rect's local x, ...) moved to a target over a duration on the game clock,
// eased, stoppable where it stands, with a completion callback.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.h"

namespace eng {

class UiRect;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };

/// The eased fraction for t in 0..1 (clamped).
float applyEase(Ease ease, float t);

class Tweener;

/// A running tween, to ask about or stop. Empty handles (and finished tweens) do nothing.
class TweenHandle {
public:
    TweenHandle() = default;
    /// Still moving.
    bool running() const;
    /// Stops the tween where it stands, without its completion callback.
    void stop();
    std::uint64_t id() const { return id_; }

private:
    friend class Tweener;
    TweenHandle(std::weak_ptr<Tweener*> owner, std::uint64_t id) : owner_(std::move(owner)), id_(id) {}
    std::weak_ptr<Tweener*> owner_;
    std::uint64_t id_ = 0;
};

/// Runs the tweens of one engine; the UI system owns one and advances it in late work, before
/// layout, by the frame's game-clock step. Each (target, property) has at most one tween: a new
/// one replaces the old, which stops where it stands and starts the new one from there.
class Tweener {
public:
    Tweener();
    ~Tweener();
    Tweener(const Tweener&) = delete;
    Tweener& operator=(const Tweener&) = delete;

    /// Tweens `property` of `target` from `from` to `to` in `seconds`, calling apply(value) each
    /// step. The tween ends silently when target is destroyed. onComplete runs once it arrives.
    TweenHandle start(const Object& target, int property, float from, float to, float seconds, Ease ease,
                      std::function<void(float)> apply, std::function<void()> onComplete = {});
    /// Advances every tween by dt seconds (the tween's first step counts its first frame).
    void advance(float dt);

    bool running(std::uint64_t id) const;
    /// Stops one tween where it stands; false when it was not running.
    bool stop(std::uint64_t id);
    /// Stops every tween of a target where it stands; the number stopped.
    int stopAll(const Object& target);
    bool isTweening(const Object& target) const;
    size_t count() const;
    /// Drops every tween (scene unload).
    void clear();

private:
    struct Entry {
        std::uint64_t id;
        const Object* target;
        std::weak_ptr<char> life;
        int property;
        float from, to, seconds, elapsed;
        Ease ease;
        std::function<void(float)> apply;
        std::function<void()> onComplete;
        bool dead;
    };
    void compact();

    std::deque<Entry> entries_;  // a deque: entries stay put while an apply starts more tweens
    std::vector<std::function<void()>> completions_;  // reused between steps
    std::shared_ptr<Tweener*> self_;
    std::uint64_t nextId_ = 1;
    bool advancing_ = false;
};

/// Tweens of UI rects through the current tweener (out-quad unless told).
namespace tween {
/// Properties a rect can tween; one tween per rect and property.
enum Property : int { LocalX = 1, LocalY = 2 };
/// Moves the rect's local x (UiRect::localX) to `to` in `seconds`.
TweenHandle moveLocalX(UiRect& rect, float to, float seconds, std::function<void()> onComplete = {},
                       Ease ease = Ease::OutQuad);
TweenHandle moveLocalY(UiRect& rect, float to, float seconds, std::function<void()> onComplete = {},
                       Ease ease = Ease::OutQuad);
/// Stops every tween of the rect where it stands; the number stopped.
int stopAll(UiRect& rect);
bool isTweening(const UiRect& rect);
}  // namespace tween

}  // namespace eng
