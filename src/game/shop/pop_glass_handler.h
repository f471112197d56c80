// The glass panel of the game scene: lists the current drink's glasses and a clear button, and
// shows the chosen glass's picture over the drink.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"

namespace eng {
class Image;
class UiRect;
}  // namespace eng

class PopGlassHandler : public eng::Component {
public:
    /// The panel of the current scene (the last one created).
    static inline eng::Ref<PopGlassHandler> inst;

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

    /// Rows the panel shows for n glasses (the clear button makes one more): n + 1 up to 6.
    static int visibleRows(int n) { return n + 1 <= 6 ? n + 1 : 6; }

protected:
    void onCreated() override;
    void onStart() override;
};
