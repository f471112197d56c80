// The press on a locked shop item, shared by the additive and the glass buttons.
#pragma once

#include <array>
#include <utility>

#include "game/wallet/wallet.h"

namespace eng {
class Engine;
}
#include "game/shop/popup_init_text.h"

namespace shop_offer {

/// The question the offer dialog asks for each price tier of one kind of item.
using Tiers = std::array<std::pair<GlobalStatsLib::coastType, popupType>, 3>;

/// A locked item's press. With coins enough for `price`, the dialog asks the question of the
/// item's tier (`coastType::none` asks nothing) and is returned, for the item to bind itself to it
/// as the thing bought; a tier of another kind of item throws std::out_of_range. Without enough
/// coins the dialog offers coins for a video, and nullptr is returned. No dialog: nullptr.
popupInitText* offerLocked(eng::Engine& engine, double price, GlobalStatsLib::coastType type, const Tiers& tiers);

}  // namespace shop_offer
