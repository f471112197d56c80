#include "voices.h"

#include <array>

namespace sg {

namespace {

// The background loop sits well under the one-shots; everything else peaks just below full scale.
constexpr std::array kVoices{
    Voice{"click", makeClick, -3.0},
    Voice{"idle", makeIdle, -9.0},
    Voice{"coins", makeCoins, -1.0},
    Voice{"empty_ice", makeEmptyIce, -1.0},
    Voice{"coctail_empty", makeCoctailEmpty, -1.0},
    Voice{"coktail_splash", makeCoktailSplash, -1.0},
    Voice{"pour_bottle", makePourBottle, -1.0},
    Voice{"pour_can", makePourCan, -1.0},
    Voice{"pour_carton", makePourCarton, -1.0},
    Voice{"pour_tap", makePourTap, -1.0},
    Voice{"drink_gulps", makeDrinkGulps, -1.0},
    Voice{"fizz", makeFizz, -1.0},
    Voice{"shake_ice", makeShakeIce, -1.0},
};

}  // namespace

const Voice* findVoice(std::string_view name) {
    for (const Voice& v : kVoices)
        if (v.name == name) return &v;
    return nullptr;
}

}  // namespace sg
