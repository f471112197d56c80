// The struck bodies of the bank: the partials of glass, ice and metal that every clink rings with.
#pragma once

#include <array>

#include "dsp.h"

namespace sg {

/// A tumbler: its modes sit far from harmonic, which is what makes glass sound like glass.
inline constexpr std::array<Partial, 5> kGlass{{
    {1.0, 1.0, 0.32},
    {2.32, 0.55, 0.19},
    {3.98, 0.35, 0.11},
    {5.96, 0.22, 0.065},
    {8.27, 0.12, 0.04},
}};

/// A small hard block of ice: bright and quickly damped.
inline constexpr std::array<Partial, 3> kIce{{
    {1.0, 1.0, 0.011},
    {1.73, 0.6, 0.008},
    {2.61, 0.4, 0.005},
}};

/// A thin metal disc.
inline constexpr std::array<Partial, 5> kCoin{{
    {1.0, 1.0, 0.17},
    {1.52, 0.7, 0.12},
    {2.13, 0.55, 0.085},
    {2.77, 0.35, 0.055},
    {3.48, 0.25, 0.035},
}};

/// A steel shaker tin.
inline constexpr std::array<Partial, 4> kShaker{{
    {1.0, 1.0, 0.07},
    {1.81, 0.6, 0.05},
    {2.68, 0.45, 0.04},
    {3.59, 0.3, 0.03},
}};

/// A can's ring-pull snapping.
inline constexpr std::array<Partial, 3> kCanTab{{
    {1.0, 1.0, 0.02},
    {1.53, 0.7, 0.012},
    {2.24, 0.5, 0.008},
}};

}  // namespace sg
