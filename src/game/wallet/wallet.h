// The coin balance of one game: a number, written to the settings store as text whenever it
// changes, with the price table and the rewards, and told to whoever shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"

namespace eng {
class Engine;
}

namespace GlobalStatsLib {

/// The price category of a purchasable item.
/// Design name, kept as the design spells it (docs/names.md).
enum class coastType : int32_t { drink = 0, fruit, fruitMedium, fruitHard, glass_s_c, glass_m_c, glass_h_c, none };

/// Coins as the settings entry stores them: general format, 15 significant digits, or up to 17
/// where 15 would not read back as the same double; '.' as the separator ("50", "12.5", "-5",
/// "0"); separator ',' gives the on-screen form.
std::string formatCoins(double value, char separator = '.');

/// Parses coin text written with '.' or ',' as the separator; nullopt when it is not a finite number.
std::optional<double> parseCoins(std::string_view text);

}  // namespace GlobalStatsLib

/// What things cost and what the game pays, in coins.
struct Prices {
    double drink = 0;
    double fruit = 0, fruitMedium = 0, fruitHard = 0;
    double glassS = 0, glassM = 0, glassH = 0;
    /// A rewarded video watched to the end for coins (the design's popMoneyCoins).
    double videoReward = 0;
    /// An emptied glass: of a drink whose additives count extra (isC_thing), and of any other.
    double emptiedGlassCThing = 0, emptiedGlass = 0;

    /// The table of data/prices.json, built into the game; every wallet starts with it.
    static const Prices& standard();

    /// The price of a category; 0 for `none` and anything outside the enumeration (design name).
    double GetPrceForType(GlobalStatsLib::coastType type) const;
    /// `text` with each "{name}" of a price or reward above ("{drink}", "{videoReward}"...) put in
    /// as the HUD shows coins; other braces stay as they are.
    std::string fill(std::string_view text) const;
    /// The emptied glass's reward for a drink of this kind.
    double emptiedGlassReward(bool isCThing) const { return isCThing ? emptiedGlassCThing : emptiedGlass; }
};

/// One game's coins, held by its engine (`Wallet::of`). Reading the balance runs no SQL and
/// parses the stored text only when the text changed under the wallet (a replaced store, a
/// value written by hand); every change the wallet makes is stored at once.
class Wallet {
public:
    /// The key the balance is stored under.
    static constexpr std::string_view kKey = "Scores";
    /// The largest balance either way (10^15 coins): beyond it an earning of 1 would be lost to
    /// rounding. Writes and reads beyond it are held at it, with one log line.
    static constexpr double kMaxBalance = 1e15;

    /// The wallet of the game on `engine`.
    static Wallet& of(const eng::Engine& engine);

    /// The balance: the stored entry as a number, 0 when absent or unreadable.
    double balance();
    /// The balance as the HUD shows it: the stored form with the locale's decimal separator.
    std::string balanceText();
    /// A balance as the HUD shows it: the stored form with the locale's decimal separator.
    static std::string shownText(double coins);
    /// Adds coins (a reward or a refund) and stores the new balance.
    void earn(double coins) { set(balance() + coins); }
    /// Takes a price off and stores the new balance (it may go below zero: the callers check).
    void spend(double price) { set(balance() - price); }
    /// Whether the balance covers a price.
    bool canPay(double price) { return balance() - price >= 0; }
    /// Stores a balance; one that is not a finite number is refused with a log line.
    void set(double v);

    /// Calls `shown` with the balance now, and again after every change, while `owner` lives.
    void listen(const eng::Object& owner, std::function<void(double)> shown);

    const Prices& prices() const { return prices_; }
    void setPrices(const Prices& p) { prices_ = p; }

private:
    void bind(const eng::Engine& engine) { engine_ = &engine; }
    double withinRange(double v, const char* what);
    void announce();

    const eng::Engine* engine_ = nullptr;
    Prices prices_ = Prices::standard();
    std::string parsedText_;  // the stored text `balance_` was read from
    bool parsed_ = false;
    double balance_ = 0;
    std::optional<std::string> unreadableLogged_;  // so a text read every frame is logged once
    bool beyondLogged_ = false;
    struct Listener {
        std::weak_ptr<char> life;
        std::function<void(double)> shown;
    };
    std::vector<Listener> listeners_;
};
