// The glass panel of the game scene: lists the current drink's glasses and a clear button, and
// shows the chosen glass's picture over the drink.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"

namespace eng {
class Engine;
class Image;
class UiRect;
}  // namespace eng

class PopGlassHandler : public eng::Component {
public:
    /// The one PopGlassHandler of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<PopGlassHandler>& inst(const eng::Engine& engine) { return engine.one<PopGlassHandler>(); }

    /// Height of one button row, in UI units.
    float HightStep = 80.55f;
    /// The list's content area, bearing a vertical layout group.
    eng::UiRect* rect = nullptr;
    /// Where the chosen glass's picture is shown.
    eng::Image* glass_Image = nullptr;
    /// The clear button's object template path.
    std::string clearButton;

    /// Plays "click" and shows a glass picture, opaque.
    void Inst(const eng::Sprite& glass_sp);
    /// The clear button's action: plays "click" and hides the picture.
    void clearGlass();

    /// The scene object of the glass picture, named so that it is found before the panel first
    /// opens (until then the panel's component has not been created, and `inst` is empty).
    static constexpr const char* kPictureObject = "glass_Image";
    /// The scene's glass picture: the panel's, or the object named kPictureObject; nullptr when
    /// there is none.
    static eng::Image* pictureOf(const eng::Engine& engine);
    /// The name of the sprite a glass picture shows, or "none" while it shows nothing.
    static const std::string& shownGlass(const eng::Image* picture);

    /// Rows the panel shows for n glasses (the clear button makes one more): n + 1 up to 6.
    static int visibleRows(int n) { return n + 1 <= 6 ? n + 1 : 6; }

protected:
    void onCreated() override;
    void onStart() override;
};
