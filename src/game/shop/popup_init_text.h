// The one yes/no offer dialog through which every purchase and every video offer passes.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"

namespace eng {
class Button;
class SceneObject;
class Text;
}  // namespace eng

class InstFruitButton;
class glass_button;

/// The kind of an offer; each member's name is also the key of its question text.
enum class popupType : int32_t {
    selector_buy = 0,
    main_add = 1,
    main_need = 2,
    game_bay = 3,
    ShowAdDesc = 4,
    game_bay_m = 5,
    game_bay_h = 6,
    glass_s = 7,
    glass_m = 8,
    glass_h = 9,
};

/// The member's name ("selector_buy", "main_add"...); "" for a value outside the enumeration.
std::string_view popupTypeName(popupType type_);

/// Shows the localised question of an offer and carries the offer out on confirm.
/// It survives scene loads; the scenes make one per engine.
class popupInitText : public eng::Component {
public:
    /// The one popupInitText of the game on `engine`; empty until it is made and once it is destroyed.
    static eng::Ref<popupInitText>& Instance(const eng::Engine& engine) { return engine.one<popupInitText>(); }

    eng::Text* description = nullptr;             ///< shows the question
    eng::Text* DoText = nullptr;                  ///< the confirm button's label
    eng::SceneObject* bodyObject = nullptr;       ///< the dialog panel; the dialog is open while it is active
    eng::Button* do_ = nullptr;                   ///< the confirm button
    eng::Button* close_ = nullptr;                ///< the close button
    eng::SceneObject* popupLicensBody = nullptr;  ///< the licence panel of the start screen

    /// Opens the dialog (or re-targets an open one) with the question of `type_`.
    void Init(popupType type_);
    /// Remembers the drink a `selector_buy` or `ShowAdDesc` offer is about.
    void selectorInit(int itemIndex);
    /// Remembers the additive button a `game_bay*` offer is about.
    void gameInit(InstFruitButton* fruitObject);
    /// Remembers the glass button a `glass_*` offer is about.
    void glassInit(glass_button* g_o);
    /// Plays "click" and closes the dialog.
    void thisClose();
    /// Closes the dialog without a click: the screen its offer was made on is going away.
    void closeForSceneChange();
    /// Shows the licence panel.
    void OpenPopUpLIcens();

    /// Whether the dialog panel is showing.
    bool isOpen() const;
    /// The kind of the offer shown last.
    popupType kind() const { return actualType; }
    /// The drink remembered by `selectorInit`.
    int selectedItem() const { return selectorIndex; }

    /// The confirm button's press action (public so that the confirm can be exercised directly).
    void confirm();

protected:
    void onCreated() override;
    void onStart() override;

private:
    popupType actualType = popupType::selector_buy;
    int selectorIndex = 0;
    eng::Ref<InstFruitButton> fruit_object;
    eng::Ref<glass_button> glass_object;
};
