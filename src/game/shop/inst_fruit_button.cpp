/*
 * Runs one additive button whose lock is stored under its scene-object name. onStart loads the
 * lock, shows the price and binds the press; a press then sends a random template to the additive
 * panel, or passes price, category and an unlock callback to offerLocked. Names must differ
 * between additives and stay the same between runs, or buttons share a lock or lose it.
 */
#include "game/shop/inst_fruit_button.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/audio/my_utils.h"
#include "game/audio/sound_player.h"
#include "game/shop/lock_entry.h"
#include "game/shop/locked_offer.h"
#include "game/shop/additive_panel.h"
#include "game/shop/offer_dialog.h"

using GlobalStatsLib::coastType;

// Built from the current name at each call, so renaming the object after onStart would point later
// reads and writes at another entry.
std::string InstFruitButton::lockKey() const { return object().name() + "_itsfruitCall"; }

void InstFruitButton::onStart() {
    Unlock();
    if (coastText) coastText->text = GlobalStatsLib::formatCoins(price());
    if (auto* b = object().getComponent<eng::Button>()) b->onClick.addListener([this] { press(); });
}

void InstFruitButton::Unlock() {
    // isLock is both the fallback and the result: the template's value goes in, and the stored one
    // replaces it when readable.
    isLock = shop_lock::readOrCreate(engine().settings(), lockKey(), isLock);
    if (lockObject) lockObject->setActive(isLock);
}

void InstFruitButton::SetUpLockStatus(bool value) {
    shop_lock::store(engine().settings(), lockKey(), value);
    Unlock();
}

void InstFruitButton::press() {
    SoundPlayer::PlayClick();
    if (!isLock) {
        popFruitHanddler* panel = popFruitHanddler::inst(engine()).get();
        if (!panel) return;
        // An empty list has no element to pick, so the press ends with a log entry after the click
        // has sounded.
        if (InstObjects.empty()) {
            engine().recorder().log("shop: additive button " + object().name() + " has nothing to drop");
            return;
        }
        panel->Inst(MyUtils::RandomElement(engine().random(), InstObjects), TipeAddingScores::one, stockScores, isIce);
        return;
    }
    // Category none is left out because offerLocked returns without an offer for it when the price
    // can be paid.
    static constexpr shop_offer::Tiers kTiers{{{coastType::fruit, popupType::game_bay},
                                               {coastType::fruitMedium, popupType::game_bay_m},
                                               {coastType::fruitHard, popupType::game_bay_h}}};
    shop_offer::offerLocked(engine(), price(), coastType, kTiers, shop_offer::unlocking(*this), {picture, label});
}

double InstFruitButton::price() const { return Wallet::of(engine()).prices().GetPrceForType(coastType); }
