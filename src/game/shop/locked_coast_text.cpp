/*
 * Writes the formatted price of ThisType into its object's Text, and does nothing when there is
 * none.
 */
#include "game/shop/locked_coast_text.h"

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/text.h"

void LockedCoastText::onStart() {
    if (auto* t = object().getComponent<eng::Text>())
        t->text = GlobalStatsLib::formatCoins(Wallet::of(engine()).prices().GetPrceForType(ThisType));
}
