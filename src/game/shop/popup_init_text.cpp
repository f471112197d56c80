/*
 * Shows an offer's question and, on confirm, carries out the action that belongs to its kind. The
 * caller names the target through selectorInit, gameInit or glassInit and the kind through Init;
 * confirm combines the two. Both must therefore be set before the confirm button is pressed, in
 * either order.
 */
#include "game/shop/popup_init_text.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/ads/show_video_ad.h"
#include "game/audio/sound_controller.h"
#include "game/localisation/localization.h"
#include "game/menus/select_ui.h"
#include "game/shop/glass_button.h"
#include "game/wallet/wallet.h"
#include "game/shop/inst_fruit_button.h"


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

// Only the kind and the text change here. The remembered drink and buttons stay as they were, so
// an offer about another target needs its setter called as well.
void popupInitText::Init(popupType type_) {
    actualType = type_;
    if (description) description->text = Localization::inst->GetString(popupTypeName(type_));
    if (bodyObject) bodyObject->setActive(true);
}

void popupInitText::selectorInit(int itemIndex) { selectorIndex = itemIndex; }

void popupInitText::gameInit(InstFruitButton* fruitObject) { fruit_object = fruitObject; }

void popupInitText::glassInit(glass_button* g_o) { glass_object = g_o; }

void popupInitText::thisClose() {
    playClick();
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
    playClick();
    switch (actualType) {
        case popupType::selector_buy:
            // The drink screen may not be loaded (the offer outlived it): leave the dialog to be closed.
            if (!engine().findComponent<SelectUI>()) return;
            // The price comes from the wallet's price table, while the additive and glass offers
            // below ask their button for its own price.
            Wallet::of(engine()).spend(Wallet::of(engine()).prices().drink);
            SelectUI::UnlockItem(engine(), selectorIndex);
            break;
        // Both coin questions differ only in their text and start the same video. With no
        // ShowVideoAd present, the dialog just closes.
        case popupType::main_add:
        case popupType::main_need:
            if (ShowVideoAd* ads = ShowVideoAd::inst(engine()).get()) ads->ShowAd();
            break;
        case popupType::ShowAdDesc:
            if (ShowVideoAd* ads = ShowVideoAd::inst(engine()).get()) ads->ShowAdUnlock(selectorIndex);
            break;
        case popupType::game_bay:
        case popupType::game_bay_m:
        case popupType::game_bay_h: {
            InstFruitButton* b = fruit_object.get();
            // The reference is empty once the button has been destroyed. Leaving here, before the
            // charge, means no coins are taken for an item that is gone, and the dialog stays
            // open.
            if (!b) return;
            Wallet::of(engine()).spend(b->price());
            b->SetUpLockStatus(false);
            break;
        }
        // The three tiers share one path because the tier only picks the question; the price is
        // read from the glass button at the moment of confirming.
        case popupType::glass_s:
        case popupType::glass_m:
        case popupType::glass_h: {
            glass_button* g = glass_object.get();
            if (!g) return;
            Wallet::of(engine()).spend(g->price());
            g->SetUpLockStatus(false);
            break;
        }
    }
    // Reached by the cases that end in break, so an offer that could not be carried out for lack
    // of its target stays on screen.
    if (bodyObject) bodyObject->setActive(false);
}
