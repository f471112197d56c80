// The one seedable random generator of the game; ranges follow the engine's contract.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed) {}
    /// Restarts the sequence from a seed.
    void seed(uint32_t s) { gen_.seed(s); }
    /// A float in [a, b]: both ends can occur.
    float range(float a, float b);
    /// An int in [a, b): the top is excluded; a when b <= a.
    int range(int a, int b);
    /// A float in [0, 1].
    float value() { return range(0.f, 1.f); }

private:
    std::mt19937 gen_;
};

}  // namespace eng
