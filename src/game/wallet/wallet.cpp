#include "game/wallet/wallet.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/settings/settings_store.h"
#include "platform/os/os.h"

namespace GlobalStatsLib {
namespace {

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

}  // namespace GlobalStatsLib

using GlobalStatsLib::coastType;
using GlobalStatsLib::formatCoins;

extern const char* const kPricesJson;  // data/prices.json, generated into the build

const Prices& Prices::standard() {
    // Parsed once; the file is part of the build and checked by the tests, so a fault is the build's.
    static const Prices table = [] {
        Prices p;
        const nlohmann::json j = nlohmann::json::parse(kPricesJson, nullptr, false);
        const nlohmann::json none = nlohmann::json::object();
        const nlohmann::json& prices = j.is_object() && j.contains("prices") ? j["prices"] : none;
        const nlohmann::json& rewards = j.is_object() && j.contains("rewards") ? j["rewards"] : none;
        auto read = [](const nlohmann::json& section, const char* key, double& into) {
            if (section.is_object() && section.contains(key) && section[key].is_number()) into = section[key].get<double>();
            else eng::logLine(std::string("prices: data/prices.json has no number for ") + key + "; it is 0");
        };
        read(prices, "drink", p.drink);
        read(prices, "fruit", p.fruit);
        read(prices, "fruitMedium", p.fruitMedium);
        read(prices, "fruitHard", p.fruitHard);
        read(prices, "glass_s_c", p.glassS);
        read(prices, "glass_m_c", p.glassM);
        read(prices, "glass_h_c", p.glassH);
        read(rewards, "videoReward", p.videoReward);
        read(rewards, "emptiedGlassCThing", p.emptiedGlassCThing);
        read(rewards, "emptiedGlass", p.emptiedGlass);
        return p;
    }();
    return table;
}

double Prices::GetPrceForType(coastType type) const {
    switch (type) {
        case coastType::drink: return drink;
        case coastType::fruit: return fruit;
        case coastType::fruitMedium: return fruitMedium;
        case coastType::fruitHard: return fruitHard;
        case coastType::glass_s_c: return glassS;
        case coastType::glass_m_c: return glassM;
        case coastType::glass_h_c: return glassH;
        case coastType::none: break;
    }
    return 0;
}

std::string Prices::fill(std::string_view text) const {
    const std::pair<std::string_view, double> named[] = {
        {"drink", drink},   {"fruit", fruit},   {"fruitMedium", fruitMedium}, {"fruitHard", fruitHard},
        {"glassS", glassS}, {"glassM", glassM}, {"glassH", glassH},           {"videoReward", videoReward},
    };
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('{', at);
        const size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const auto* hit = std::find_if(std::begin(named), std::end(named), [&](const auto& n) { return n.first == name; });
        if (hit != std::end(named))
            out += Wallet::shownText(hit->second);
        else
            out.append(text.substr(open, close - open + 1));
        at = close + 1;
    }
    out.append(text.substr(std::min(at, text.size())));
    return out;
}

Wallet& Wallet::of(const eng::Engine& engine) {
    Wallet& w = engine.held<Wallet>();
    w.bind(engine);
    return w;
}

// The balance is held within ±kMaxBalance: up to there an earning of 1 coin still changes it and
// every price still costs something (doubles hold every whole number below 2^53, about 9e15).
double Wallet::withinRange(double v, const char* what) {
    if (std::abs(v) <= kMaxBalance) {
        beyondLogged_ = false;
        return v;
    }
    if (!beyondLogged_) {
        beyondLogged_ = true;
        engine_->recorder().log(std::string("GlobalStats: ") + what + " balance " + formatCoins(v) + " is beyond " +
                                formatCoins(kMaxBalance) + " coins, where earnings stop counting; it is held at " +
                                formatCoins(std::copysign(kMaxBalance, v)));
    }
    return std::copysign(kMaxBalance, v);
}

double Wallet::balance() {
    const eng::SettingsStore& store = engine_->settings();
    const std::optional<std::string_view> text = store.peekString(kKey);
    if (text && parsed_ && *text == parsedText_) return withinRange(balance_, "the stored");
    parsed_ = false;
    if (text) {
        if (const auto v = GlobalStatsLib::parseCoins(*text)) {
            parsedText_.assign(text->data(), text->size());
            parsed_ = true;
            balance_ = *v;
            return withinRange(balance_, "the stored");
        }
        if (unreadableLogged_ != *text) {
            unreadableLogged_ = std::string(*text);
            engine_->recorder().log("GlobalStats: the stored balance \"" + std::string(*text) +
                                    "\" is not a number; the balance reads as 0 until coins are next earned or spent");
        }
        return 0;
    }
    // An integer entry can only have been put there by hand; it is still a clear amount of coins.
    if (store.isInt(kKey)) return withinRange(static_cast<double>(store.getInt(kKey)), "the stored");
    return 0;
}

std::string Wallet::balanceText() { return shownText(balance()); }

std::string Wallet::shownText(double coins) { return formatCoins(coins, plat::decimalSeparator()); }

void Wallet::set(double v) {
    if (!std::isfinite(v)) {
        engine_->recorder().log("GlobalStats: refusing to store a balance that is not a finite number; the balance is unchanged");
        return;
    }
    const double kept = v == 0 ? 0.0 : withinRange(v, "a");  // no -0, as the stored text has none
    const std::string text = formatCoins(kept);
    engine_->settings().setString(kKey, text);
    parsedText_ = text;
    parsed_ = true;
    balance_ = kept;
    announce();
}

void Wallet::listen(const eng::Object& owner, std::function<void(double)> shown) {
    shown(balance());
    listeners_.push_back({owner.lifeToken(), std::move(shown)});
}

void Wallet::announce() {
    // A listener may add another while it is told: walk by index over the ones there now.
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i)
        if (!listeners_[i].life.expired()) listeners_[i].shown(balance_);
    std::erase_if(listeners_, [](const Listener& l) { return l.life.expired(); });
}
