/*
 * Adds up wheel movement and hands out whole notches, keeping the fraction for later calls.
 */
#include "engine/ui/wheel_pager.h"

#include <cmath>

namespace eng {

int WheelPager::take(float notches) {
    turned_ += notches;
    // Truncation goes towards zero: 0.6 twice gives 0, then 1 with 0.2 kept; -1.5 gives -1.
    const float whole = std::trunc(turned_);
    turned_ -= whole;
    return static_cast<int>(whole);
}

}  // namespace eng
