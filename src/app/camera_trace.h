// The trace's "camera" field: the camera background, its switch, the drink's material, the
// back-camera view, the live camera textures and the permission question.
#pragma once

#include "app/trace.h"

namespace app {

/// Null outside a screen with a camera background or view.
TraceJson cameraField(eng::Engine& engine);

}  // namespace app
