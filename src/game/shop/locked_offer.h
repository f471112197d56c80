// The offers the shop's items and coin buttons make through the offer dialog.
#pragma once

#include <array>
#include <functional>
#include <utility>

#include "engine/core/ref.h"
#include "game/shop/offer_dialog.h"
#include "game/wallet/wallet.h"

namespace eng {
class Engine;
}

namespace shop_offer {

/// The question the offer dialog asks for each price tier of one kind of item.
using Tiers = std::array<std::pair<GlobalStatsLib::coastType, popupType>, 3>;

/// Coins for a watched video: `question` is main_add, or main_need when coins are short.
Offer videoForCoins(eng::Engine& engine, popupType question);

/// Opens the dialog with `offer`, when there is a dialog.
void open(eng::Engine& engine, Offer offer);

/// A locked item's press. With coins enough for `price`, the dialog asks the question of the
/// item's tier, and confirming takes the price once `unlock` has unlocked the item
/// (`coastType::none` asks nothing); a tier of another kind of item throws std::out_of_range.
/// Without enough coins the dialog offers coins for a video. `item` is what the offer shows of
/// the item above its question.
void offerLocked(eng::Engine& engine, double price, GlobalStatsLib::coastType type, const Tiers& tiers,
                 std::function<bool()> unlock, OfferItem item);

/// What confirming a locked shop item's offer does: stores it as unlocked, unless it is gone.
template <class Item>
std::function<bool()> unlocking(Item& item) {
    return [ref = eng::Ref<Item>(&item)] {
        Item* i = ref.get();
        if (!i) return false;
        i->SetUpLockStatus(false);
        return true;
    };
}

}  // namespace shop_offer
