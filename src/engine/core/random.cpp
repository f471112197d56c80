#include "engine/core/random.h"

namespace eng {

float Random::range(float a, float b) {
    // Our own mapping rather than std::uniform_real_distribution: its output is not pinned across
    // standard libraries, and it excludes the top, which the game's ranges include.
    const double u = static_cast<double>(gen_()) / static_cast<double>(std::mt19937::max());
    const double v = static_cast<double>(a) + (static_cast<double>(b) - static_cast<double>(a)) * u;
    return static_cast<float>(v);
}

int Random::range(int a, int b) {
    if (b <= a) return a;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - static_cast<int64_t>(a));
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t r;
    do {
        r = gen_();
    } while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(r % span));
}

}  // namespace eng
