/*
 * Keeps lock states as text in the settings store and tells apart a missing entry, a readable one
 * and an unreadable one. readOrCreate writes only when the entry is missing; peek never writes and
 * answers the caller's value for both missing and unreadable.
 */
#include "game/shop/lock_entry.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"

namespace shop_lock {
namespace {

// " TRUE " reads as true, while "1" or blank text gives nullopt. The unsigned char casts matter
// because isspace and tolower are undefined for negative char values.
std::optional<bool> parseBool(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    std::string low(s);
    std::transform(low.begin(), low.end(), low.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (low == "true") return true;
    if (low == "false") return false;
    return std::nullopt;
}

std::optional<bool> stored(const eng::SettingsStore& s, std::string_view key) {
    if (auto text = s.peekString(key)) return parseBool(*text);
    return std::nullopt;
}

}  // namespace

bool readOrCreate(eng::SettingsStore& settings, std::string_view key, bool current) {
    // Asked separately because stored() gives nullopt both for a missing and for an unreadable
    // entry, and only the missing one may be written.
    if (!settings.has(key)) {
        store(settings, key, current);
        return current;
    }
    if (auto v = stored(settings, key)) return *v;
    eng::logLine("shop: lock entry " + std::string(key) + " reads neither True nor False; kept as it is");
    return current;
}

bool peek(const eng::SettingsStore& settings, std::string_view key, bool current) {
    return stored(settings, key).value_or(current);
}

void store(eng::SettingsStore& settings, std::string_view key, bool locked) {
    settings.setString(key, locked ? "True" : "False");
}

}  // namespace shop_lock
