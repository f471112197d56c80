// Operating-system services behind a small interface: device language, number format,
// links, quitting, screen sleep, where the game keeps its data. The desktop implementation lives beside this header; an Android
// one would replace it without touching callers.
#pragma once

#include <map>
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
/// The link is first given its form on this device (deviceLink).
bool openLink(std::string_view url);

/// What a configured link becomes on this device, or nullopt when the device has no form of it
/// (and then a caller says so on screen). On the desktop a path without a scheme names one of the
/// game's own HTML pages among its data files and becomes that file's file:// address (nullopt when
/// the file is not there or the path leaves the data folder); a market:// link becomes the store's
/// web address set by setStoreWebLinks() (nullopt when none is set for it); every other link stays
/// as it is.
std::optional<std::string> deviceLink(std::string_view url);

/// The store's web addresses for market:// links: the market link's path ("search", "details")
/// to the web page that takes the same query, e.g. "search" -> "https://store.example/search", so
/// "market://search?q=x" opens "https://store.example/search?q=x". From data/config.json.
void setStoreWebLinks(std::map<std::string, std::string> webPages);

/// Keeps the screen from going to sleep (true) or restores the normal time-out (false).
/// Call it with false before the video system starts so the screen may sleep until asked otherwise.
void setScreenNeverSleeps(bool on);

/// True while the screen is kept awake, that is after setScreenNeverSleeps(true) until a call with false.
bool screenNeverSleeps();

/// Asks the application to end at the end of the current frame.
void requestQuit();

/// True once requestQuit() has been called in this run; the frame loop polls it.
bool quitRequested();

/// The directory the game keeps its settings in (the app opens the settings store there), or
/// empty when the system gives none, and then settings are kept in memory only. On the desktop:
/// $XDG_DATA_HOME/quaffora, or $HOME/.local/share/quaffora when XDG_DATA_HOME is unset, empty or
/// not absolute, with the user's home directory from the password database in place of an unset
/// or relative HOME.
std::string defaultDataDirectory();

// Building blocks of the calls above, public so that their tables can be checked directly.

/// The language name for one locale string such as "ru_RU.UTF-8" ("Unknown" when not one of ours).
std::string languageNameForLocale(std::string_view locale);

/// The decimal separator that the locale string's language and territory write: ',' or '.'.
char decimalSeparatorForLocale(std::string_view locale);

/// True when openLink() would hand the link to the opener: an http, https or market link of at
/// most 2048 printable ASCII characters that a URL may hold, with a non-empty authority; or a
/// file:// link to one of the game's own HTML pages in its data folder.
bool isAllowedLink(std::string_view url);

/// Replaces the program that opens links (empty restores "xdg-open"), so tests can watch its argv.
void setLinkOpenerForTesting(std::string program);

}  // namespace plat
