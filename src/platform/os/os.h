// Operating-system services behind a small interface: device language, number format,
// links, screen sleep. The desktop implementation lives beside this header; an Android one
// would replace it without touching callers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// The device language's English name ("Russian", "Ukrainian", "Belarusian", "German",
/// "English", or "Unknown"), from the override when set, else from the locale environment.
std::string systemLanguage();

/// Sets (or with nullopt clears) the language name that systemLanguage() reports (--lang, scenarios).
void setSystemLanguageOverride(std::optional<std::string> name);

/// The current locale's decimal separator for numbers shown on screen: '.' or ','.
char decimalSeparator();

/// Sets (or with nullopt clears) the decimal separator that decimalSeparator() reports (tests).
void setDecimalSeparatorOverride(std::optional<char> sep);

/// Opens a link in the store or the browser; false (and a log line) when refused or failed.
bool openLink(std::string_view url);

/// Keeps the screen from going to sleep (true) or restores the normal time-out (false).
void setScreenNeverSleeps(bool on);

/// True once setScreenNeverSleeps(true) has been asked for in this run.
bool screenNeverSleeps();

}  // namespace plat
