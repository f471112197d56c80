// The Game scene's camera pieces: the camera background and the back-camera view behind the
// drink, the camera switch and the view's switch in the HUD, and the drink's two materials.
#pragma once

namespace eng {
class Engine;
class SceneObject;
}  // namespace eng
class rawBtn;

namespace scenes {

struct CameraViews {
    rawBtn* background = nullptr;      // CamBackground, off until switched on
    eng::SceneObject* view = nullptr;  // CamTranslater, off until switched on
};

/// Adds both camera views to the background canvas, over its painted picture.
CameraViews addCameraViews(eng::Engine& engine, eng::SceneObject* backgroundCanvas);
/// Adds CamSwitch and CamView to the HUD canvas, below the coin plate.
void addCameraSwitches(eng::Engine& engine, eng::SceneObject* hudCanvas, const CameraViews& views);

}  // namespace scenes
