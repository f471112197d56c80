// The switch of the back-camera view (CamTranslater): a press shows or hides it. Only one camera
// view runs at a time: showing it turns the camera background off, and a press of the camera
// background's own switch hides it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace eng {
class Button;
class Image;
class SceneObject;
}  // namespace eng
class rawBtn;

/// On the scene object of a UI button.
class CamViewSwitch : public eng::Component {
public:
    /// The scene object of the CamTranslater view.
    eng::Ref<eng::SceneObject> view;
    /// The camera background, turned off when the view is shown.
    eng::Ref<rawBtn> rb;
    /// The camera background's switch, whose press hides the view.
    eng::Ref<eng::Button> camSwitch;
    /// The icon, lit while the view is shown.
    eng::Ref<eng::Image> img;

protected:
    void onStart() override;
    void onFrame() override;

private:
    void press();
};
