// Fuzzes how stored values are read back: whatever text stands in "Scores", "mute_sound" or a lock
// entry, reading gives a finite balance within its range that the next write keeps exactly, a
// mute state, and a lock state; nothing crashes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "game/audio/sound_controller.h"
#include "game/wallet/wallet.h"
#include "game/shop/lock_entry.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One running game for every input.
    static eng::Engine engine;
    static eng::SettingsStore* store = &engine.settings();
    const std::string text(reinterpret_cast<const char*>(data), size);

    store->setString("Scores", text);
    const double coins = Wallet::of(engine).balance();
    if (!std::isfinite(coins) || std::abs(coins) > Wallet::kMaxBalance) __builtin_trap();
    Wallet::of(engine).set(coins + 1);
    const double after = Wallet::of(engine).balance();
    if (after != std::min(coins + 1, Wallet::kMaxBalance)) __builtin_trap();
    if (GlobalStatsLib::parseCoins(GlobalStatsLib::formatCoins(after)) != after) __builtin_trap();
    GlobalStatsLib::parseCoins(text);

    store->setString("mute_sound", text);
    (void)SoundController::MuteState(engine);
    store->setString("lime_itsfruitCall", text);
    (void)shop_lock::readOrCreate(*store, "lime_itsfruitCall", true);
    eng::clearLog();
    return 0;
}
