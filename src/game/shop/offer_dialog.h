// The one yes/no offer dialog through which every purchase and every video offer passes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/render/sprite.h"

namespace eng {
class Button;
class Image;
class SceneObject;
class Text;
class UiRect;
}  // namespace eng

/// The kind of an offer; each member's name is also the key of its question text.
/// Design name, kept as the design spells it (docs/names.md).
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

/// What an offer is about, shown above its question: the item's picture and its name.
struct OfferItem {
    eng::Sprite picture;
    std::string name;
    bool empty() const { return !picture.valid() && name.empty(); }
};

/// One offer, as whoever makes it opens the dialog with it.
struct Offer {
    /// The question asked (its name keys the text).
    popupType question = popupType::main_add;
    /// What confirming takes off the wallet once the offer has been carried out; 0 for a free one.
    double price = 0;
    /// Carries the offer out. False when what it was about is gone: then nothing is taken and
    /// the dialog stays open. None: confirming only closes the dialog.
    std::function<bool()> onConfirm;
    /// The item bought or unlocked (none for coins).
    OfferItem item;
};

/// Shows the localised question of an offer and, on confirm, carries out whatever its maker gave
/// it; it knows no buyer. It survives scene loads; the scenes make one per engine.
/// Design name, kept as the design spells it (docs/names.md).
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
    /// The row above the question that names the item (shown only for an offer with one): its
    /// picture and name; the panel grows by `itemRowHeight` to make room, the question moves down.
    eng::SceneObject* itemRow = nullptr;
    eng::Image* itemPicture = nullptr;
    eng::Text* itemName = nullptr;
    eng::UiRect* panel = nullptr;
    float itemRowHeight = 0.f;

    /// Opens the dialog (or re-targets an open one) with an offer.
    void Init(Offer offer);
    /// Plays "click" and closes the dialog.
    void thisClose();
    /// Closes the dialog without a click: the screen its offer was made on is going away.
    void closeForSceneChange();
    /// Shows the licence panel.
    void OpenPopUpLIcens();

    /// Whether the dialog panel is showing.
    bool isOpen() const;
    /// The question of the offer shown last.
    popupType kind() const { return offer_.question; }
    /// The price of the offer shown last.
    double price() const { return offer_.price; }
    /// The item of the offer shown last.
    const OfferItem& item() const { return offer_.item; }

    /// The confirm button's press action (public so that the confirm can be exercised directly).
    void confirm();

protected:
    void onCreated() override;
    void onStart() override;

private:
    // Shows the item row (or not) and lays the panel out for it.
    void showItem();

    Offer offer_{popupType::selector_buy, 0, {}, {}};
    float panelHeight_ = -1.f;        // the panel's height without the item row
    float descriptionTop_ = 0.f;      // and the question's place

};
