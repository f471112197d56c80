// Where the accelerometer reading comes from when no scenario overrides it.
//
// The desktop form is VirtualAccelerometer (virtual_accelerometer.h): arrow keys and a right-button
// drag tilt it, Space shakes it, a game controller's motion sensor replaces it when present. An
// Android form implements this with SDL's sensor API: it opens the sensor whose
// SDL_SensorGetDeviceType is SDL_SENSOR_ACCEL and returns -value / SDL_STANDARD_GRAVITY per axis
// (SDL reports m/s² with gravity pointing away from the earth; we read g with upright as (0, -1, 0)).
#pragma once

#include "engine/core/math.h"

namespace eng {

class Input;

class AccelerometerSource {
public:
    virtual ~AccelerometerSource() = default;

    /// The reading for this frame in g along the device axes (x right, y up the screen, z out of
    /// it). Called once per frame by Input after it has applied this frame's events, so a source
    /// may read this frame's keys and pointer from input; dt is the frame's length in seconds.
    /// Input drops a reading that is not finite, so a source need not filter its own.
    virtual Vec3 update(const Input& input, float dt) = 0;
};

}  // namespace eng
