// One drink button of the drink selection screen: its picture, its lock overlay, and the tint
// that darkens both while a finger is on it.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace eng {
class Button;
class Image;
class SceneObject;
}  // namespace eng

class SelectItemButton : public eng::Component {
public:
    /// The drink's button; SelectUI sets its press action.
    eng::Button* button = nullptr;
    /// The lock overlay (an object with a UI image), active exactly while the drink is locked.
    eng::SceneObject* lockedImage = nullptr;
    /// The drink's picture (set in the template).
    eng::Image* image = nullptr;
    /// The drink's name in the device language (set in the template), as an offer names it.
    std::string label;

    /// The colour of the picture and the overlay while pressed: grey towards white by 0.2.
    static eng::Color PressTint();
    /// Their colour once released: white towards grey by 0.2.
    static eng::Color ReleaseTint();

protected:
    void onStart() override;

private:
    void tint(eng::Color c);
};
