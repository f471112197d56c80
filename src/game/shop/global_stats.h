// The coin balance (kept in the settings store) and the fixed price table of everything for sale.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace GlobalStatsLib {

/// The price category of a purchasable item.
enum class coastType : int32_t { drink = 0, fruit, fruitMedium, fruitHard, glass_s_c, glass_m_c, glass_h_c, none };

/// Coins as the settings entry stores them: general format, 15 significant digits, or up to 17
/// where 15 would not read back as the same double; '.' as the separator ("50", "12.5", "-5",
/// "0"); separator ',' gives the on-screen form.
std::string formatCoins(double value, char separator = '.');

/// Parses coin text written with '.' or ',' as the separator; nullopt when it is not a finite number.
std::optional<double> parseCoins(std::string_view text);

class GlobalStats {
public:
    GlobalStats() = delete;

    /// The balance as a read/write property: `GlobalStats::Scores = GlobalStats::Scores + 3`.
    /// `GlobalStats::Scores()` reads and `GlobalStats::Scores(v)` writes, for call-style code.
    struct ScoresProperty {
        constexpr ScoresProperty() = default;
        ScoresProperty(const ScoresProperty&) = delete;  // `auto x = Scores` would copy the property, not the value

        /// The balance: the "Scores" entry parsed, 0 when absent or unreadable.
        operator double() const { return get(); }
        /// Stores the balance in the settings store at once.
        ScoresProperty& operator=(double v) {
            set(v);
            return *this;
        }
        ScoresProperty& operator=(const ScoresProperty& other) { return *this = other.get(); }
        /// Adds to the balance as stored: when another game on the same store changed it since
        /// this one read it, the stored balance is read again and the coins are added to that.
        ScoresProperty& operator+=(double d) {
            add(d);
            return *this;
        }
        ScoresProperty& operator-=(double d) {
            add(-d);
            return *this;
        }
        double operator()() const { return get(); }
        void operator()(double v) const { set(v); }

    private:
        static double get();
        static void set(double v);
        static void add(double d);
    };

    static inline ScoresProperty Scores{};

    /// The balance as the HUD shows it: the stored form with the locale's decimal separator.
    static std::string ScoresText();

    /// The largest balance either way (10^15 coins): beyond it an earning of 1 would be lost to
    /// rounding. Writes and reads beyond it are held at it, with one log line.
    static constexpr double kMaxBalance = 1e15;

    static constexpr double popMoneyCoins = 50;
    static constexpr double DrinkCoast = 50;
    static constexpr double fruitCoast = 20;
    static constexpr double fruitCoastMedium = 25;
    static constexpr double fruitCoastHard = 30;
    static constexpr double glass_s_coast = 20;
    static constexpr double glass_m_cost = 25;
    static constexpr double glass_h_coast = 30;

    /// The price of a category; 0 for `none` and anything outside the enumeration.
    static double GetPrceForType(coastType type_);
};

}  // namespace GlobalStatsLib
