// The device services a run uses beyond the engine's own systems: the cameras and the
// runtime permissions, chosen by the command line.
#pragma once

#include "app/options.h"

namespace eng {
class Engine;
}

namespace app {

/// Adds the camera service (--camera, --camera-devices; the test camera headless, real cameras
/// in a window) and the permission service (--camera-permission) to an engine.
void addDeviceServices(eng::Engine& engine, const Options& options);

}  // namespace app
