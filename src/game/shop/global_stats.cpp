/*
 * Forwards the balance to the wallet of the running game's engine, found through
 * GameStore::Instance. With no game, a read gives 0 and a write is logged and dropped.
 */
#include "game/shop/global_stats.h"

#include "engine/core/log.h"
#include "game/game/game_store.h"

namespace GlobalStatsLib {

double GlobalStats::ScoresProperty::get() {
    const GameStore* g = GameStore::Instance.get();
    return g ? Wallet::of(g->engine()).balance() : 0;
}

void GlobalStats::ScoresProperty::set(double v) {
    if (const GameStore* g = GameStore::Instance.get())
        Wallet::of(g->engine()).set(v);
    else
        eng::logLine("GlobalStats: no game runs; the balance is not stored");
}

}  // namespace GlobalStatsLib
