// The back camera behind the drink, the other way: picks the device's back camera by name,
// starts it at the screen's size and keeps a screen-overlay element upright, in proportion and
// un-mirrored while it runs.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/component.h"

namespace plat {
class CameraTexture;
}

/// On a UI element with an aspect-ratio fitter and a screen-overlay texture element. Each
/// enable first makes sure of the camera permission, through the same service and question as
/// the camera background (cameraPermissionHeld): while it is not held nothing starts, a grant
/// starts the view, a refusal hides it again. Started, it logs the device list, starts a new
/// camera texture and its orientation routine; a disable stops the routine, and with it the
/// camera (the routine is its only holder besides the element's picture). A camera that sends
/// no frame within kFirstFrameSeconds hides the view again and calls noCamera.
/// Design name, kept as the design spells it (docs/names.md).
class CamTranslater : public eng::Component {
public:
    /// Tells the player that no camera sends a picture (set with the scene: a toast).
    std::function<void()> noCamera;

protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    void start();
    eng::Routine Changer(std::shared_ptr<plat::CameraTexture> text);
};
