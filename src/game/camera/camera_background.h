// The camera background: while its scene object is active it holds the camera permission,
// runs the device camera and shows its image upright and in proportion behind the drink.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.h"

namespace plat {
class CameraTexture;
}

/// The one way the game asks for the camera: true when the engine's permission service says the
/// app holds it now (or there is no service, so nobody to ask). Otherwise it asks the player and
/// returns false; later exactly one of `granted` and `refused` runs, once.
bool cameraPermissionHeld(eng::Engine& engine, std::function<void()> granted, std::function<void()> refused);

/// How long a started camera has to deliver its first frame before the game says there is none.
inline constexpr double kFirstFrameSeconds = 2.0;
/// Once a camera started at game-clock `startedAt` has gone kFirstFrameSeconds without a frame:
/// logs it, calls noCamera, switches `view` (the component showing the camera) off and returns true.
bool giveUpOnSilentCamera(eng::Component& view, const plat::CameraTexture& texture, double startedAt,
                          const std::function<void()>& noCamera);

/// On a UI element with a raw image and an aspect-ratio fitter. Enabling it asks for the camera
/// permission if it is not held, and otherwise starts a fresh camera texture one frame later;
/// disabling it stops the camera. A camera that delivers no frame within kFirstFrameSeconds of its
/// start switches the background back off and calls noCamera (the player is told). Other code
/// switches it by activating its scene object and reads isEnable.
/// Design name, kept as the design spells it (docs/names.md).
class rawBtn : public eng::Component {
public:
    /// The live camera image: empty until the first start, replaced on every start, kept
    /// (stopped) while the element is disabled.
    std::shared_ptr<plat::CameraTexture> CameraTexture;
    /// True from the start of the camera until the element is disabled.
    bool isEnable = false;
    /// Tells the player that no camera sends a picture (set with the scene: a toast).
    std::function<void()> noCamera;

protected:
    void onEnabled() override;
    void onFrame() override;
    void onDisabled() override;

private:
    void StartCamAndroid();
    bool PermisionRequest();
    eng::Routine Wt();
    void UpdateCameraBackground();
};
