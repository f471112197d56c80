// Input as components read it each frame: touches, the mouse, keys, the back key and the
// accelerometer. Events from SDL, the accelerometer source (AccelerometerSource) and scenarios all
// arrive here and are applied at the start of the frame.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/accelerometer_source.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;       // pixels, origin bottom-left, y up
    Vec2 deltaPosition;  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

/// Keys the game reads (the desktop keyboard and the phone's back key).
/// Return stands for both Enter keys; Shift for either shift key.
enum class Key { Escape, AndroidBack, Space, Left, Right, Up, Down, Return, F, Tab, Shift, Count };

/// One queued input as it is applied at a frame's start (positions in screen pixels, origin top-left).
struct InputEvent {
    enum class Kind { Touch, MouseButton, MouseMove, Key, Wheel } kind;
    int id = 0;  // the finger, or the mouse button (0 left, 1 right, 2 middle)
    TouchPhase phase = TouchPhase::Began;
    bool down = false;
    Key key = Key::Escape;
    Vec2 px;  // window pixels; for a wheel turn, the notches
};

class Input : public EngineSystem {
public:
    Input();
    ~Input() override;

    // --- what components read
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// The i-th touch of this frame (0 is the first finger).
    const Touch& getTouch(int i) const { return touches_[static_cast<size_t>(i)]; }
    bool getMouseButtonDown(int button) const { return mouseDown_[idx(button)]; }
    bool getMouseButton(int button) const { return mouseHeld_[idx(button)]; }
    bool getMouseButtonUp(int button) const { return mouseUp_[idx(button)]; }
    /// Mouse position in pixels, origin bottom-left, y up.
    Vec2 mousePosition() const { return mousePos_; }
    /// The mouse wheel's turn this frame in notches: y > 0 away from the player (scroll up),
    /// x > 0 to the right.
    Vec2 wheelDelta() const { return wheel_; }
    bool getKeyDown(Key k) const { return !suspended_ && keyDown_[static_cast<size_t>(k)]; }
    bool getKey(Key k) const { return !suspended_ && keyHeld_[static_cast<size_t>(k)]; }
    /// The back key went down this frame (Escape, or the phone's back key).
    bool backKeyDown() const { return getKeyDown(Key::Escape) || getKeyDown(Key::AndroidBack); }
    /// The accelerometer reading in g along the device axes (x right, y up the screen, z out of it);
    /// always finite: a reading that is not stands for the last one that was.
    Vec3 acceleration() const { return suspended_ ? heldAcceleration_ : acceleration_; }

    /// For the rest of this frame components see no keys and the accelerometer reading of the
    /// last frame before the suspension began: a full-screen overlay above the game owns them.
    /// Call it from a system's frame start, after the UI has routed the pointer (the overlay takes
    /// the pointer itself). It ends with the frame.
    void suspendGameInput() { suspended_ = true; }
    bool gameInputSuspended() const { return suspended_; }
    /// Screen height in pixels used to flip y (set by the app from the display).
    int screenHeight() const { return screenHeight_; }
    int screenWidth() const { return screenWidth_; }
    void setScreenSize(int w, int h) {
        screenWidth_ = w;
        screenHeight_ = h;
    }

    /// While set, the arrow keys move the UI's focus and nothing else reads them as a tilt (the UI
    /// system sets it at the end of each frame for the next one).
    void setArrowKeysTaken(bool on) { arrowKeysTaken_ = on; }
    bool arrowKeysTaken() const { return arrowKeysTaken_; }

    // --- pointer capture: a pointer that the UI took never becomes a swipe
    void capturePointer(int fingerId);
    bool pointerCaptured(int fingerId) const;

    // --- what feeds it (queued, applied at the next frame start)
    /// A finger went down/moved/up at window pixels (origin top-left, as SDL and screenshots use).
    void queueTouch(int fingerId, TouchPhase phase, Vec2 windowPx);
    void queueMouseButton(int button, bool down, Vec2 windowPx);
    void queueMouseMove(Vec2 windowPx);
    void queueKey(Key k, bool down);
    /// A turn of the wheel in notches (see wheelDelta), over wherever the mouse is then.
    void queueWheel(Vec2 notches);
    /// Overrides the accelerometer from now on (scenarios); nullopt hands it back to the device.
    void setAccelerationOverride(std::optional<Vec3> g);
    /// Adds a jolt to the reading of the next frame only (a shake).
    void queueJolt(Vec3 g);
    /// The device reading when no override is set (the desktop virtual device or a controller).
    void setDeviceAcceleration(Vec3 g) { deviceAcceleration_ = g; }
    Vec3 deviceAcceleration() const { return deviceAcceleration_; }

    /// The source that supplies the reading each frame when no override is set (on the desktop the
    /// virtual accelerometer); not owned; nullptr leaves the reading to setDeviceAcceleration().
    void setDevice(AccelerometerSource* device) { device_ = device; }

    /// Reads SDL's event queue into the input queues (windowed and headless alike).
    void pumpSdlEvents();
    /// Where SDL's window coordinates land on the screen the game sees (a picture that may be
    /// scaled and letterboxed in its window): screen = point × scale − offset. SDL's touches are
    /// fractions of windowSize (zero: of the screen size, as without a mapping).
    void setWindowMapping(Vec2 scale, Vec2 offset, Vec2 windowSize) {
        mapScale_ = scale;
        mapOffset_ = offset;
        mapWindow_ = windowSize;
    }
    /// The events applied at this frame's start, in order (a recording of the session reads them).
    const std::vector<InputEvent>& appliedEvents() const { return applied_; }
    bool quitEventSeen() const { return quitSeen_; }

    void onFrameBegin(Engine&) override;

private:
    static size_t idx(int b) { return b >= 0 && b < 3 ? static_cast<size_t>(b) : 0; }
    Vec2 flip(Vec2 windowPx) const { return {windowPx.x, static_cast<float>(screenHeight_) - windowPx.y}; }

    using Event = InputEvent;
    Vec2 mapped(Vec2 windowPoint) const {
        return {windowPoint.x * mapScale_.x - mapOffset_.x, windowPoint.y * mapScale_.y - mapOffset_.y};
    }

    std::vector<Event> queue_;
    std::vector<Event> applied_;
    Vec2 mapScale_{1.f, 1.f}, mapOffset_{}, mapWindow_{};
    std::vector<Touch> touches_;
    std::vector<int> captured_;
    std::array<bool, 3> mouseDown_{}, mouseHeld_{}, mouseUp_{};
    Vec2 mousePos_;
    Vec2 wheel_;
    bool arrowKeysTaken_ = false;
    std::array<bool, static_cast<size_t>(Key::Count)> keyDown_{}, keyHeld_{};
    Vec3 acceleration_{0.f, -1.f, 0.f};
    Vec3 deviceAcceleration_{0.f, -1.f, 0.f};
    std::optional<Vec3> override_;
    Vec3 jolt_{};
    bool droppingReadings_ = false;  // the latest readings were not finite (logged once per run of them)
    bool quitSeen_ = false;
    bool suspended_ = false;
    Vec3 heldAcceleration_{0.f, -1.f, 0.f};
    AccelerometerSource* device_ = nullptr;
    int screenWidth_ = 540, screenHeight_ = 960;
};

}  // namespace eng
