/*
 * Shows one offer at a time as a question and carries it out on confirm. Init stores the offer,
 * lays out the question and item, and opens the panel; confirm then runs the offer's own callback
 * and charges the wallet. The stored offer is the only link between the two, so this code needs no
 * knowledge of what is being sold.
 */
#include "game/shop/offer_dialog.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "game/audio/sound_controller.h"
#include "game/localisation/localization.h"
#include "game/wallet/wallet.h"


std::string_view popupTypeName(popupType type_) {
    switch (type_) {
        case popupType::selector_buy: return "selector_buy";
        case popupType::main_add: return "main_add";
        case popupType::main_need: return "main_need";
        case popupType::game_bay: return "game_bay";
        case popupType::ShowAdDesc: return "ShowAdDesc";
        case popupType::game_bay_m: return "game_bay_m";
        case popupType::game_bay_h: return "game_bay_h";
        case popupType::glass_s: return "glass_s";
        case popupType::glass_m: return "glass_m";
        case popupType::glass_h: return "glass_h";
    }
    return {};
}

void popupInitText::onCreated() {
    Instance(engine()) = this;
    engine().dontDestroyOnLoad(&object());
}

void popupInitText::onStart() {
    if (DoText) DoText->text = Localization::inst->GetLabel("do");
    if (do_) do_->onClick.addListener([this] { confirm(); });
    if (close_) close_->onClick.addListener([this] { thisClose(); });
}

// The offer is stored first because the question text and showItem both read it. A placeholder
// such as {drink} in the localised text is replaced with the current price.
void popupInitText::Init(Offer offer) {
    offer_ = std::move(offer);
    if (description)
        description->text = Wallet::of(engine()).prices().fill(Localization::inst->GetString(popupTypeName(offer_.question)));
    showItem();
    if (bodyObject) bodyObject->setActive(true);
}

void popupInitText::showItem() {
    const bool shown = !offer_.item.empty();
    if (itemRow) itemRow->setActive(shown);
    if (itemPicture) {
        itemPicture->sprite = offer_.item.picture;
        itemPicture->object().setActive(offer_.item.picture.valid());
    }
    if (itemName) itemName->text = offer_.item.name;
    eng::UiRect* question = description ? description->rect() : nullptr;
    if (!panel || !question) return;
    // The negative start value marks the layout as not yet measured. Measuring once, before the
    // first change, keeps repeated offers from adding up: with a height of 400 and a row of 100,
    // an item gives 500 each time, and an offer without one returns to 400.
    if (panelHeight_ < 0.f) {
        panelHeight_ = panel->height();
        descriptionTop_ = question->anchoredPosition.y;
    }
    panel->setHeight(panelHeight_ + (shown ? itemRowHeight : 0.f));
    question->anchoredPosition.y = descriptionTop_ - (shown ? itemRowHeight : 0.f);
}

void popupInitText::thisClose() {
    playClick(engine());
    if (bodyObject) bodyObject->setActive(false);
}

void popupInitText::closeForSceneChange() {
    if (bodyObject) bodyObject->setActive(false);
}

void popupInitText::OpenPopUpLIcens() {
    if (popupLicensBody) popupLicensBody->setActive(true);
}

bool popupInitText::isOpen() const { return bodyObject && bodyObject->activeSelf(); }

void popupInitText::confirm() {
    playClick(engine());
    // Copied: carrying the offer out may open the dialog with another one.
    const Offer offer = offer_;
    {
        // A purchase is one commit: the item given and the coins taken, or neither.
        eng::SettingsStore::Batch purchase(engine().settings());
        // A callback that returns false leaves before the charge and before the panel is hidden.
        // An offer without a callback goes straight on to its price.
        if (offer.onConfirm && !offer.onConfirm()) return;
        if (offer.price != 0) Wallet::of(engine()).spend(offer.price);
    }
    if (bodyObject) bodyObject->setActive(false);
}
