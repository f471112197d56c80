/*
 * Chooses the offer for a locked item. A balance below the price leads to the video question;
 * otherwise the category picks the question from the caller's tiers, and the price and unlock
 * callback go with it to the dialog.
 */
#include "game/shop/locked_offer.h"

#include <stdexcept>

#include "game/ads/show_video_ad.h"

namespace shop_offer {

using GlobalStatsLib::coastType;

// Costs 0 and its callback returns true even when there is no ad component. The engine is captured
// by reference, so it must outlive the offer.
Offer videoForCoins(eng::Engine& engine, popupType question) {
    return {question, 0, [&engine] {
                if (ShowVideoAd* ads = ShowVideoAd::inst(engine).get()) ads->ShowAd();
                return true;
            }, {}};
}

void open(eng::Engine& engine, Offer offer) {
    // With no dialog the offer is dropped silently.
    if (popupInitText* dialog = popupInitText::Instance(engine).get()) dialog->Init(std::move(offer));
}

void offerLocked(eng::Engine& engine, double price, coastType type, const Tiers& tiers, std::function<bool()> unlock,
                 OfferItem item) {
    // Checked before the category, so even none gets the video question when the coins fall short.
    if (!Wallet::of(engine).canPay(price)) {
        open(engine, videoForCoins(engine, popupType::main_need));
        return;
    }
    if (type == coastType::none) return;
    const auto* tier = tiers.begin();
    while (tier != tiers.end() && tier->first != type) ++tier;
    if (tier == tiers.end()) throw std::out_of_range("coastType");
    open(engine, {tier->second, price, std::move(unlock), std::move(item)});
}

}  // namespace shop_offer
