/*
 * Steps numeric values from a start to an end over time and hands each new value to a callback.
 * Starting a tween adds an entry to a shared queue; advance() walks that queue, applies the eased
 * values, removes the finished entries and then runs their completion callbacks. Entries that end
 * during the walk are only flagged dead, and the advancing_ flag holds back removal until the walk
 * is over. Handles refer to an entry by id and reach the tweener through a weak pointer. The rect
 * helpers at the end build the callbacks that move a UiRect along one axis.
 */
#include "engine/ui/tween.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"

namespace eng {
namespace {
}

float applyEase(Ease ease, float t) {
    t = std::clamp(t, 0.f, 1.f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.f - t);
        // Two parabolas that meet at t = 0.5 with value 0.5: t = 0.25 gives 0.125 and t = 0.75
        // gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
    }
    return t;
}

bool TweenHandle::running() const {
    auto owner = owner_.lock();
    return owner && *owner && (*owner)->running(id_);
}

void TweenHandle::stop() {
    if (auto owner = owner_.lock(); owner && *owner) (*owner)->stop(id_);
}

// Handles hold a weak pointer to this shared cell, not to the tweener, so a handle that outlives
// the tweener does nothing.
Tweener::Tweener() : self_(std::make_shared<Tweener*>(this)) {
    completions_.reserve(8);
}

// Nulling the cell covers a caller that has already locked it, which is why the handle methods
// also test *owner.
Tweener::~Tweener() {
    *self_ = nullptr;
}


TweenHandle Tweener::start(const Object& target, int property, float from, float to, float seconds, Ease ease,
                           std::function<void(float)> apply, std::function<void()> onComplete) {
    // The replaced tween is only flagged, since start() may be called from an apply inside
    // advance(). The life check skips entries of a destroyed object whose address a new target now
    // has.
    for (auto& e : entries_)
        if (!e.dead && e.target == &target && e.property == property && !e.life.expired()) e.dead = true;
    if (!advancing_) compact();
    const std::uint64_t id = nextId_++;
    entries_.push_back({id, &target, target.lifeToken(), property, from, to, seconds, 0.f, ease, std::move(apply),
                        std::move(onComplete), false});
    return TweenHandle(self_, id);
}

void Tweener::advance(float dt) {
    if (dt < 0.f) dt = 0.f;
    advancing_ = true;
    // Tweens started by an apply or a completion wait for the next step.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].dead) continue;
        // Tested before apply, so a destroyed target gets no further values and its completion is
        // not queued.
        if (entries_[i].life.expired()) {
            entries_[i].dead = true;
            continue;
        }
        Entry& e = entries_[i];
        e.elapsed += dt;
        // A duration of zero or less arrives on the first step, even when dt is 0.
        const float t = e.seconds > 0.f ? e.elapsed / e.seconds : 1.f;
        // Arrival uses e.to itself, free of rounding. Before that, from 0 to 100 in 2 s with 0.5 s
        // elapsed gives t = 0.25, which OutQuad eases to 0.4375, so the value is 43.75.
        const float value = t >= 1.f ? e.to : e.from + (e.to - e.from) * applyEase(e.ease, t);
        if (e.apply) e.apply(value);
        // The apply just called may have stopped or replaced this very tween; its completion must
        // then not run.
        if (t >= 1.f && !e.dead) {
            e.dead = true;
            if (e.onComplete) completions_.push_back(std::move(e.onComplete));
        }
    }
    // Cleared before the completions run, so that a completion may start, stop or clear tweens and
    // have the queue compacted at once.
    advancing_ = false;
    compact();
    for (size_t i = 0; i < completions_.size(); ++i) {
        try {
            completions_[i]();
        } catch (const std::exception& ex) {
            logLine(std::string("tween: a completion callback threw: ") + ex.what());
        } catch (...) {
            logLine("tween: a completion callback threw a non-standard exception");
        }
    }
    completions_.clear();
}

void Tweener::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.dead; }),
                   entries_.end());
}

bool Tweener::running(std::uint64_t id) const {
    // A flagged entry can still be in the queue during a step, so finding the id is not enough to
    // call it running.
    for (const auto& e : entries_)
        if (e.id == id) return !e.dead && !e.life.expired();
    return false;
}

bool Tweener::stop(std::uint64_t id) {
    for (auto& e : entries_)
        if (e.id == id && !e.dead) {
            e.dead = true;
            if (!advancing_) compact();
            return true;
        }
    return false;
}

int Tweener::stopAll(const Object& target) {
    int n = 0;
    for (auto& e : entries_)
        if (!e.dead && e.target == &target) {
            e.dead = true;
            ++n;
        }
    if (n && !advancing_) compact();
    return n;
}

bool Tweener::isTweening(const Object& target) const {
    for (const auto& e : entries_)
        if (!e.dead && e.target == &target && !e.life.expired()) return true;
    return false;
}

size_t Tweener::count() const {
    size_t n = 0;
    for (const auto& e : entries_)
        if (!e.dead && !e.life.expired()) ++n;
    return n;
}

void Tweener::clear() {
    // Emptying the queue here would pull entries from under the loop in advance(), which indexes
    // up to a size taken beforehand.
    if (advancing_) {
        for (auto& e : entries_) e.dead = true;
        return;
    }
    entries_.clear();
}

namespace tween {
namespace {
// The tweens of the rect's own engine, which its UI system runs.
Tweener* tweenerOf(const UiRect& rect) {
    UiSystem* ui = rect.engine().ui();
    return ui ? &ui->tweens() : nullptr;
}

TweenHandle moveAxis(UiRect& rect, int property, float to, float seconds, std::function<void()> onComplete,
                     Ease ease) {
    Tweener* tw = tweenerOf(rect);
    if (!tw) {
        // Without a UI system nothing advances tweens: arrive at once.
        rect.engine().recorder().log("tween: no tweener runs; the rect jumps to its target");
        if (property == LocalX) rect.setLocalX(to); else rect.setLocalY(to);
        if (onComplete) onComplete();
        return {};
    }
    // Starting from the rect's present position lets a replacement tween carry on where the old
    // one stopped.
    const float from = property == LocalX ? rect.localX() : rect.localY();
    Ref<UiRect> ref(&rect);
    auto apply = [ref, property](float v) {
        if (UiRect* r = ref.get()) {
            if (property == LocalX) r->setLocalX(v); else r->setLocalY(v);
        }
    };
    return tw->start(rect, property, from, to, seconds, ease, std::move(apply), std::move(onComplete));
}
}  // namespace

TweenHandle moveLocalX(UiRect& rect, float to, float seconds, std::function<void()> onComplete, Ease ease) {
    return moveAxis(rect, LocalX, to, seconds, std::move(onComplete), ease);
}

TweenHandle moveLocalY(UiRect& rect, float to, float seconds, std::function<void()> onComplete, Ease ease) {
    return moveAxis(rect, LocalY, to, seconds, std::move(onComplete), ease);
}

int stopAll(UiRect& rect) {
    Tweener* tw = tweenerOf(rect);
    return tw ? tw->stopAll(rect) : 0;
}

bool isTweening(const UiRect& rect) {
    Tweener* tw = tweenerOf(rect);
    return tw && tw->isTweening(rect);
}
}  // namespace tween

}  // namespace eng
