/*
 * Keeps each item's lock as a text entry in the settings store and turns it back into a bool.
 * Reading goes through stored, which gives the same empty result for no store, no entry and
 * unreadable text. Only a missing entry may be created, so readOrCreate tests has before it reads.
 */
#include "game/shop/lock_entry.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "game/game/game_store.h"

namespace shop_lock {
namespace {

std::optional<bool> parseBool(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string low(s);
    // The lambda takes unsigned char because std::tolower is undefined for most negative values,
    // which a plain char may hold.
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (low == "true") return true;
    if (low == "false") return false;
    return std::nullopt;
}

std::optional<bool> stored(std::string_view key) {
    const eng::SettingsStore* s = GameStore::get();
    if (!s) return std::nullopt;
    if (auto text = s->peekString(key)) return parseBool(*text);
    return std::nullopt;
}

}  // namespace

bool readOrCreate(std::string_view key, bool current) {
    const eng::SettingsStore* s = GameStore::get();
    // With no store at all this branch is taken too: store then does nothing and the caller keeps
    // its own value.
    if (!s || !s->has(key)) {
        store(key, current);
        return current;
    }
    if (auto v = stored(key)) return *v;
    eng::logLine("shop: lock entry " + std::string(key) + " reads neither True nor False; kept as it is");
    return current;
}

bool peek(std::string_view key, bool current) { return stored(key).value_or(current); }

void store(std::string_view key, bool locked) {
    if (eng::SettingsStore* s = GameStore::get()) s->setString(key, locked ? "True" : "False");
}

}  // namespace shop_lock
