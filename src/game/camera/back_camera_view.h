// The back camera behind the drink, the other way: picks the device's back camera by name,
// starts it at the screen's size and keeps a screen-overlay element upright, in proportion and
// un-mirrored while it runs.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace plat {
class CameraTexture;
}

/// On a UI element with an aspect-ratio fitter and a screen-overlay texture element. Each
/// enable logs the device list, starts a new camera texture and its orientation routine; a
/// disable stops the routine, and with it the camera (the routine is its only holder besides
/// the element's picture).
/// Design name, kept as the design spells it (docs/names.md).
class CamTranslater : public eng::Component {
protected:
    void onEnabled() override;
    void onDisabled() override;

private:
    eng::Routine Changer(std::shared_ptr<plat::CameraTexture> text);
};
