// The recipe of every clip in the bank, looked up by clip name.
#pragma once

#include <cstddef>
#include <string_view>

#include "dsp.h"

namespace sg {

/// Makes a clip of exactly `n` samples from its own generator. Loops come back periodic in n;
/// one-shots may ring to the end (the caller fades and normalises).
using VoiceFn = Signal (*)(std::size_t n, Rng& rng);

/// A clip's recipe and the peak level it is normalised to.
struct Voice {
    std::string_view name;
    VoiceFn make;
    double peakDb;
};

/// The recipe for `name`, or nullptr.
const Voice* findVoice(std::string_view name);

// Controller sounds (ui_voices.cpp).
Signal makeClick(std::size_t n, Rng& rng);
Signal makeIdle(std::size_t n, Rng& rng);
Signal makeCoins(std::size_t n, Rng& rng);
Signal makeEmptyIce(std::size_t n, Rng& rng);
Signal makeCoctailEmpty(std::size_t n, Rng& rng);
Signal makeCoktailSplash(std::size_t n, Rng& rng);

// Liquid sounds of the drinks (drink_voices.cpp).
Signal makePourBottle(std::size_t n, Rng& rng);
Signal makePourCan(std::size_t n, Rng& rng);
Signal makePourCarton(std::size_t n, Rng& rng);
Signal makePourTap(std::size_t n, Rng& rng);
Signal makeDrinkGulps(std::size_t n, Rng& rng);
Signal makeFizz(std::size_t n, Rng& rng);
Signal makeShakeIce(std::size_t n, Rng& rng);
Signal makeSlosh(std::size_t n, Rng& rng);

}  // namespace sg
