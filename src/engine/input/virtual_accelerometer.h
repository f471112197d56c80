// The desktop's accelerometer source: a virtual device tilted by the arrow keys or a right-button drag
// and shaken by Space, or the motion sensor of a connected game controller when there is one.
//
// Implemented: smooth tilt about the screen axis while a control is held (Left/Right turn,
// Down held turns it over, a right-button drag tilts by its horizontal travel), easing back
// upright over kSpringBackSeconds once all are let go, as a hand lets go (Up: upright at once);
// a 3 g jolt along z for one frame on Space, controllers with an accelerometer (hot-plugged). Limitations: no tilt towards or away
// from the player (z stays 0 for the virtual device); one controller at a time.
#pragma once

#include "engine/core/math.h"
#include "engine/input/accelerometer_source.h"

struct _SDL_GameController;

namespace eng {

class VirtualAccelerometer : public AccelerometerSource {
public:
    VirtualAccelerometer();
    ~VirtualAccelerometer() override;
    VirtualAccelerometer(const VirtualAccelerometer&) = delete;
    VirtualAccelerometer& operator=(const VirtualAccelerometer&) = delete;

    /// The reading for this frame, from this frame's keys and mouse; dt in seconds.
    Vec3 update(const Input& input, float dt) override;
    /// The device's turn about the screen axis in degrees (counter-clockwise positive).
    float tiltDegrees() const { return tilt_; }
    /// How long the device takes to come back upright once no control holds it.
    static constexpr float kSpringBackSeconds = 0.5f;
    bool usingController() const { return controller_ != nullptr; }

private:
    void pollController();

    float tilt_ = 0.f;
    float target_ = 0.f;
    bool dragging_ = false;
    float dragStartX_ = 0.f;
    float dragStartTarget_ = 0.f;
    bool held_ = false;          // a tilting control held last frame
    float springFrom_ = 0.f;     // the tilt when the last hold ended
    float springT_ = -1.f;       // seconds since then; < 0 while held
    _SDL_GameController* controller_ = nullptr;
    float controllerAccel_[3] = {0.f, -9.80665f, 0.f};
    double nextProbe_ = 0.0;
    double clock_ = 0.0;
};

}  // namespace eng
