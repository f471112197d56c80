#include "game/shop/global_stats.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "game/game/game_store.h"
#include "platform/os/os.h"

namespace GlobalStatsLib {
namespace {

constexpr std::string_view kScoresKey = "Scores";
constexpr int kSignificantDigits = 15;
// Longest general-format double at 15 digits: "-1.23456789012345e-308" and then some.
constexpr size_t kTextCap = 32;

// Writes value in the invariant form into buf and returns its length. Locale-free by construction:
// to_chars never looks at the C locale. Fifteen significant digits where they hold the value
// exactly; the few more digits it takes where they do not, so that what is stored reads back as
// the very balance that was written.
size_t writeCoins(double value, char (&buf)[kTextCap]) {
    if (value == 0) value = 0;  // no "-0"
    for (int digits = kSignificantDigits;; ++digits) {
        const auto res = std::to_chars(buf, buf + kTextCap, value, std::chars_format::general, digits);
        const size_t n = static_cast<size_t>(res.ptr - buf);
        double back = 0;
        std::from_chars(buf, buf + n, back, std::chars_format::general);
        if (back == value || digits >= 17) return n;
    }
}

// The last text that failed to parse, so a HUD reading every frame logs it once, not per frame.
std::optional<std::string>& lastUnreadable() {
    static std::optional<std::string> s;
    return s;
}

}  // namespace

std::string formatCoins(double value, char separator) {
    char buf[kTextCap];
    const size_t n = writeCoins(value, buf);
    if (separator != '.')
        for (size_t i = 0; i < n; ++i)
            if (buf[i] == '.') buf[i] = separator;
    return std::string(buf, n);
}

std::optional<double> parseCoins(std::string_view text) {
    // The balance used to be written in the device's locale: either separator may be on disk.
    char buf[64];
    size_t n = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    size_t end = text.size();
    while (end > i && text[end - 1] == ' ') --end;
    // Some locales write the minus sign as U+2212.
    if (text.substr(i, end - i).starts_with("\xE2\x88\x92")) {
        buf[n++] = '-';
        i += 3;
    }
    if (end - i == 0 || end - i >= sizeof buf - n) return std::nullopt;
    for (; i < end; ++i) buf[n++] = text[i] == ',' ? '.' : text[i];
    double v = 0;
    const auto res = std::from_chars(buf, buf + n, v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != buf + n || !std::isfinite(v)) return std::nullopt;
    return v;
}

namespace {

// The balance is held within ±kMaxBalance: up to there an earning of 1 coin still changes it and
// every price still costs something (doubles hold every whole number below 2^53, about 9e15).
double withinRange(double v, const char* what) {
    static bool logged = false;
    if (std::abs(v) <= GlobalStats::kMaxBalance) {
        logged = false;
        return v;
    }
    if (!logged) {
        logged = true;
        eng::logLine(std::string("GlobalStats: ") + what + " balance " + formatCoins(v) + " is beyond " +
                     formatCoins(GlobalStats::kMaxBalance) + " coins, where earnings stop counting; it is held at " +
                     formatCoins(std::copysign(GlobalStats::kMaxBalance, v)));
    }
    return std::copysign(GlobalStats::kMaxBalance, v);
}

}  // namespace

double GlobalStats::ScoresProperty::get() {
    const eng::SettingsStore* found = GameStore::get();
    if (!found) return 0;
    const eng::SettingsStore& store = *found;
    if (const auto text = store.peekString(kScoresKey)) {
        if (const auto v = parseCoins(*text)) return withinRange(*v, "the stored");
        if (lastUnreadable() != *text) {
            lastUnreadable() = std::string(*text);
            eng::logLine("GlobalStats: the stored balance \"" + std::string(*text) +
                         "\" is not a number; the balance reads as 0 until coins are next earned or spent");
        }
        return 0;
    }
    // An integer entry can only have been put there by hand; it is still a clear amount of coins.
    if (store.isInt(kScoresKey)) return withinRange(static_cast<double>(store.getInt(kScoresKey)), "the stored");
    return 0;
}

void GlobalStats::ScoresProperty::set(double v) {
    if (!std::isfinite(v)) {
        eng::logLine("GlobalStats: refusing to store a balance that is not a finite number; the balance is unchanged");
        return;
    }
    char buf[kTextCap];
    const size_t n = writeCoins(withinRange(v, "a"), buf);
    if (eng::SettingsStore* store = GameStore::get())
        store->setString(kScoresKey, std::string_view(buf, n));
    else
        eng::logLine("GlobalStats: no game runs; the balance is not stored");
}

void GlobalStats::ScoresProperty::add(double d) {
    if (!std::isfinite(d)) {
        eng::logLine("GlobalStats: refusing to add an amount that is not a finite number; the balance is unchanged");
        return;
    }
    eng::SettingsStore* store = GameStore::get();
    if (!store) {
        eng::logLine("GlobalStats: no game runs; the balance is not stored");
        return;
    }
    // Each failed try has read a balance another game wrote in between; a few are plenty.
    for (int tries = 0; tries < 16; ++tries) {
        char buf[kTextCap];
        const size_t n = writeCoins(withinRange(get() + d, "a"), buf);
        if (store->setStringIfUnchanged(kScoresKey, std::string_view(buf, n))) return;
    }
    eng::logLine("GlobalStats: the stored balance kept changing under another game; these coins are added to what was read last");
    set(get() + d);
}

std::string GlobalStats::ScoresText() { return formatCoins(Scores, plat::decimalSeparator()); }

double GlobalStats::GetPrceForType(coastType type_) {
    switch (type_) {
        case coastType::drink: return DrinkCoast;
        case coastType::fruit: return fruitCoast;
        case coastType::fruitMedium: return fruitCoastMedium;
        case coastType::fruitHard: return fruitCoastHard;
        case coastType::glass_s_c: return glass_s_coast;
        case coastType::glass_m_c: return glass_m_cost;
        case coastType::glass_h_c: return glass_h_coast;
        case coastType::none: break;
    }
    return 0;
}

}  // namespace GlobalStatsLib
