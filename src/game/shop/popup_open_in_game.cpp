/*
 * On start, hooks the button on its own object so that each press builds a new offer and opens it;
 * without a button, nothing happens.
 */
#include "game/shop/popup_open_in_game.h"

#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "game/audio/sound_controller.h"
#include "game/shop/locked_offer.h"

void popupOpenInGame::onStart() {
    auto* b = object().getComponent<eng::Button>();
    if (!b) return;
    b->onClick.addListener([this] {
        playClick(engine());
        shop_offer::open(engine(), shop_offer::videoForCoins(engine(), popupType::main_add));
    });
}
