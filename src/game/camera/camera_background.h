// The camera background: while its scene object is active it holds the camera permission,
// runs the device camera and shows its image upright and in proportion behind the drink.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace plat {
class CameraTexture;
}

/// On a UI element with a raw image and an aspect-ratio fitter. Enabling it asks for the camera
/// permission if it is not held, and otherwise starts a fresh camera texture one frame later;
/// disabling it stops the camera. Other code switches it by activating its scene object and
/// reads isEnable.
/// Design name, kept as the design spells it (docs/names.md).
class rawBtn : public eng::Component {
public:
    /// The live camera image: empty until the first start, replaced on every start, kept
    /// (stopped) while the element is disabled.
    std::shared_ptr<plat::CameraTexture> CameraTexture;
    /// True from the start of the camera until the element is disabled.
    bool isEnable = false;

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
