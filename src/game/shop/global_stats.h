// The design's class-wide coin balance, `GlobalStats::Scores`, over the wallet of the game that runs.
#pragma once

#include "game/wallet/wallet.h"

namespace GlobalStatsLib {

/// Design name (docs/names.md), kept for the drink's two payers (the emptied glass, an additive
/// leaving the glass) until they reach their engine's wallet; everything else uses `Wallet::of`.
class GlobalStats {
public:
    GlobalStats() = delete;

    /// The balance as a read/write property: `GlobalStats::Scores = GlobalStats::Scores + 3`.
    struct ScoresProperty {
        constexpr ScoresProperty() = default;
        ScoresProperty(const ScoresProperty&) = delete;  // `auto x = Scores` would copy the property, not the value

        operator double() const { return get(); }
        ScoresProperty& operator=(double v) {
            set(v);
            return *this;
        }
        double operator()() const { return get(); }

    private:
        static double get();
        static void set(double v);
    };

    static inline ScoresProperty Scores{};
};

}  // namespace GlobalStatsLib
