#include "game/shop/locked_offer.h"

#include <stdexcept>

namespace shop_offer {

using GlobalStatsLib::coastType;

popupInitText* offerLocked(eng::Engine& engine, double price, coastType type, const Tiers& tiers) {
    popupInitText* dialog = popupInitText::Instance(engine).get();
    if (!Wallet::of(engine).canPay(price)) {
        if (dialog) dialog->Init(popupType::main_need);
        return nullptr;
    }
    if (type != coastType::none) {
        const auto* tier = tiers.begin();
        while (tier != tiers.end() && tier->first != type) ++tier;
        if (tier == tiers.end()) throw std::out_of_range("coastType");
        if (dialog) dialog->Init(tier->second);
    }
    return dialog;
}

}  // namespace shop_offer
