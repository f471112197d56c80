/*
 * Collects input from SDL and from the queue methods, and turns it once per frame into the state
 * that components poll. The queue methods append to one list; onFrameBegin first retires last
 * frame's edges and ended touches, then pumps SDL into the same list and replays it in order.
 * Window positions keep a top-left origin while queued and are flipped to bottom-left only on
 * replay. The accelerometer comes last, because its source may read the keys and mouse just
 * applied. Anything queued after onFrameBegin waits for the next frame.
 */
#include "engine/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

namespace eng {
namespace {
std::optional<Key> keyFromSdl(SDL_Keycode k) {
    switch (k) {
        case SDLK_ESCAPE: return Key::Escape;
        case SDLK_AC_BACK: return Key::AndroidBack;
        case SDLK_SPACE: return Key::Space;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Return;
        case SDLK_TAB: return Key::Tab;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return Key::Shift;
        case SDLK_f: return Key::F;
        default: return std::nullopt;
    }
}
}  // namespace

Input::Input() = default;

Input::~Input() = default;

// A finger id is stored once however often it is captured. The id -1 stands for the mouse, whose
// capture follows the left button. Nothing releases a capture explicitly; onFrameBegin drops it
// once the pointer is gone.
void Input::capturePointer(int fingerId) {
    if (!pointerCaptured(fingerId)) captured_.push_back(fingerId);
}

bool Input::pointerCaptured(int fingerId) const {
    return std::find(captured_.begin(), captured_.end(), fingerId) != captured_.end();
}

// An event carries fields for every kind, and kind decides which of them are read on replay. The
// Key::Escape here is only a filler, as are the phases in the mouse, key and wheel events below.
void Input::queueTouch(int fingerId, TouchPhase phase, Vec2 windowPx) {
    queue_.push_back({Event::Kind::Touch, fingerId, phase, false, Key::Escape, windowPx});
}

void Input::queueMouseButton(int button, bool down, Vec2 windowPx) {
    queue_.push_back({Event::Kind::MouseButton, button, TouchPhase::Began, down, Key::Escape, windowPx});
}

void Input::queueMouseMove(Vec2 windowPx) {
    queue_.push_back({Event::Kind::MouseMove, 0, TouchPhase::Moved, false, Key::Escape, windowPx});
}

void Input::queueKey(Key k, bool down) {
    queue_.push_back({Event::Kind::Key, 0, TouchPhase::Began, down, k, {}});
}

void Input::queueWheel(Vec2 notches) {
    queue_.push_back({Event::Kind::Wheel, 0, TouchPhase::Began, false, Key::Escape, notches});
}

// Replaces only the device's part of the reading; a queued jolt is still added on top of an
// override.
void Input::setAccelerationOverride(std::optional<Vec3> g) { override_ = g; }

// Jolts queued before the same frame start add up: two of (0, 0, 3) give (0, 0, 6).
void Input::queueJolt(Vec3 g) { jolt_ += g; }

void Input::pumpSdlEvents() {
    // Without SDL's video subsystem nothing is polled, but events queued by other callers are
    // still applied.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
            // Latches: this class never sets it back to false.
            case SDL_QUIT: quitSeen_ = true; break;
            case SDL_KEYDOWN:
                // Auto-repeat is dropped here, so a held key puts one press into the queue and
                // into appliedEvents().
                if (ev.key.repeat == 0)
                    if (auto k = keyFromSdl(ev.key.keysym.sym)) queueKey(*k, true);
                break;
            case SDL_KEYUP:
                if (auto k = keyFromSdl(ev.key.keysym.sym)) queueKey(*k, false);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (ev.button.which == SDL_TOUCH_MOUSEID) break;  // real touches arrive as finger events
                // Buttons other than left and right, including a mouse's extra ones, all land on
                // 2.
                const int b = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1 : 2;
                queueMouseButton(b, ev.type == SDL_MOUSEBUTTONDOWN,
                                 mapped({static_cast<float>(ev.button.x), static_cast<float>(ev.button.y)}));
                break;
            }
            case SDL_MOUSEWHEEL: {
                if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
                // Natural scrolling reports the turn the other way round; undo that so y > 0 is always "up".
                const float sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
#if SDL_VERSION_ATLEAST(2, 26, 0)
                // The turn goes to what is under the pointer then, even when no motion was reported
                // before it (a pointer that entered the window while it had no focus).
                queueMouseMove(mapped({static_cast<float>(ev.wheel.mouseX), static_cast<float>(ev.wheel.mouseY)}));
#endif
                queueWheel({ev.wheel.preciseX * sign, ev.wheel.preciseY * sign});
                break;
            }
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
                queueMouseMove(mapped({static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y)}));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                const TouchPhase ph = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                                      : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                                : TouchPhase::Moved;
                // SDL gives a finger's position as a fraction of the window, so it needs a size
                // before it means pixels. With a window of 1080 wide, scale 0.5 and offset 0, x =
                // 0.5 becomes 540 and then 270. Without a mapping the fraction is taken of the
                // screen size directly.
                const Vec2 at = mapWindow_.x > 0.f && mapWindow_.y > 0.f
                                    ? mapped({ev.tfinger.x * mapWindow_.x, ev.tfinger.y * mapWindow_.y})
                                    : Vec2{ev.tfinger.x * static_cast<float>(screenWidth_),
                                           ev.tfinger.y * static_cast<float>(screenHeight_)};
                queueTouch(static_cast<int>(ev.tfinger.fingerId), ph, at);
                break;
            }
            default: break;
        }
    }
}

void Input::onFrameBegin(Engine& engine) {
    // A suspension holds the reading components last saw; it lasts one frame unless renewed.
    heldAcceleration_ = acceleration();
    // Must follow the acceleration() call above: while suspended, that call returns
    // heldAcceleration_ itself, so a suspension renewed every frame keeps the reading from before
    // it began.
    suspended_ = false;
    // Last frame's edges end; touches that ended are gone, the rest stand still until moved.
    mouseDown_.fill(false);
    mouseUp_.fill(false);
    keyDown_.fill(false);
    wheel_ = {};
    touches_.erase(std::remove_if(touches_.begin(), touches_.end(),
                                  [](const Touch& t) {
                                      return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
                                  }),
                   touches_.end());
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // Runs after the ended touches are erased and before new events are applied. A capture
    // therefore still holds during the frame in which its finger or button is released, and goes
    // at the start of the next.
    captured_.erase(std::remove_if(captured_.begin(), captured_.end(),
                                   [&](int id) {
                                       if (id == -1) return !mouseHeld_[0];
                                       return std::none_of(touches_.begin(), touches_.end(),
                                                           [&](const Touch& t) { return t.fingerId == id; });
                                   }),
                    captured_.end());

    // SDL's events join the queue behind whatever callers queued since the last frame, and are
    // replayed after them.
    pumpSdlEvents();
    for (const Event& e : queue_) {
        switch (e.kind) {
            case Event::Kind::Touch: {
                const Vec2 p = flip(e.px);
                auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.id; });
                if (e.phase == TouchPhase::Began) {
                    // A second Began for a finger that is already down is ignored, position
                    // included.
                    if (it == touches_.end()) touches_.push_back({e.id, p, {}, TouchPhase::Began});
                } else if (it != touches_.end()) {
                    // Adds up over the frame: moves from x = 10 to 14 and then to 20 leave a delta
                    // of 10, not 6.
                    it->deltaPosition += p - it->position;
                    it->position = p;
                    // A touch that began this frame keeps its Began phase until the next frame,
                    // unless it also ended.
                    if (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled)
                        it->phase = e.phase;
                    else if (it->phase != TouchPhase::Began)
                        it->phase = TouchPhase::Moved;
                }
                break;
            }
            case Event::Kind::MouseButton: {
                // An id outside 0 to 2 is treated as the left button.
                const size_t b = idx(e.id);
                mousePos_ = flip(e.px);
                if (e.down) {
                    // Edges are set only on a change of the held state, so a repeated press gives
                    // no second one. A press and release within one frame sets both edges and
                    // leaves the button not held.
                    if (!mouseHeld_[b]) mouseDown_[b] = true;
                    mouseHeld_[b] = true;
                } else {
                    if (mouseHeld_[b]) mouseUp_[b] = true;
                    mouseHeld_[b] = false;
                }
                break;
            }
            case Event::Kind::MouseMove: mousePos_ = flip(e.px); break;
            case Event::Kind::Wheel: wheel_ += e.px; break;
            case Event::Kind::Key: {
                const auto k = static_cast<size_t>(e.key);
                // As with the buttons, a tap shorter than a frame still shows as keyDown_ although
                // keyHeld_ ends up false.
                if (e.down && !keyHeld_[k]) keyDown_[k] = true;
                keyHeld_[k] = e.down;
                break;
            }
        }
    }
    // Kept until the next frame for whoever records the session (a copy: both keep their capacity).
    applied_.assign(queue_.begin(), queue_.end());
    queue_.clear();

    // The source is updated even while an override is set, so its own state keeps advancing. It
    // runs with suspended_ already cleared and sees this frame's keys.
    if (device_) deviceAcceleration_ = device_->update(*this, engine.time().frameDeltaTime);
    // A reading that is not a finite number (a sensor glitch, a broken override) would poison
    // every filter and angle downstream for good: it is dropped and the last good one stands.
    const Vec3 reading = (override_ ? *override_ : deviceAcceleration_) + jolt_;
    // Cleared whether or not the reading is accepted, so a jolt never carries into a later frame.
    jolt_ = {};
    if (std::isfinite(reading.x) && std::isfinite(reading.y) && std::isfinite(reading.z)) {
        acceleration_ = reading;
        // A good reading re-arms the log, so each run of bad ones is reported once rather than
        // every frame.
        droppingReadings_ = false;
    } else if (!droppingReadings_) {
        droppingReadings_ = true;
        engine.recorder().log("accelerometer: dropped a reading that is not a finite number; the last good one stands");
    }
}

}  // namespace eng
