// The stored lock state of a shop item: "True" while locked, "False" once bought.
#pragma once

#include <string_view>

namespace eng {
class SettingsStore;
}

namespace shop_lock {

/// The stored state under key when there is one, else stores `current` under key and returns it.
/// An entry that reads neither "True" nor "False" (any letter case, blanks ignored) is logged and
/// `current` is used without overwriting it, so a damaged entry never locks a bought item again.
bool readOrCreate(eng::SettingsStore& settings, std::string_view key, bool current);

/// The stored state under key when there is a readable one, else `current`; writes nothing.
bool peek(const eng::SettingsStore& settings, std::string_view key, bool current);

/// Stores the state as "True" or "False".
void store(eng::SettingsStore& settings, std::string_view key, bool locked);

}  // namespace shop_lock
