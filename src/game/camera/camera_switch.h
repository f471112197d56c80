// The camera switch: a press turns the camera background on or off; every frame it shows the
// matching icon and gives the drink the material for what lies behind it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"

namespace eng {
class Image;
class SpriteRenderer;
}  // namespace eng
class rawBtn;

/// On the scene object of a UI button.
/// Design name, kept as the design spells it (docs/names.md).
class camstat : public eng::Component {
public:
    /// The switch's icon.
    eng::Ref<eng::Image> img;
    /// Shown while the camera is off.
    eng::Sprite On;
    /// Shown while the camera is on.
    eng::Sprite Off;
    /// The camera background that the switch controls (set with the scene).
    eng::Ref<rawBtn> rb;
    /// The drink's material while the camera is on.
    eng::Material CamMat;
    /// The drink's material while the camera is off.
    eng::Material NotCamMat;

    /// The drink root's picture, whose material follows the switch; given by the game scene's
    /// controller once it has made the drink.
    void setDrinkPicture(eng::SpriteRenderer* picture);

protected:
    void onStart() override;
    void onFrame() override;

private:
    eng::Ref<eng::SpriteRenderer> drinkPicture;
};
