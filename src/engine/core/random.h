// The one seedable random generator of the game; ranges follow the engine's contract.
#pragma once

#include <cstdint>
#include <random>

namespace eng {

class Random {
public:
    explicit Random(uint32_t seed = 1) : gen_(seed), seed_(seed) {}
    /// Restarts the sequence from a seed.
    void seed(uint32_t s) {
        gen_.seed(s);
        seed_ = s;
    }
    /// A generator of its own, started from this one's seed and `salt`: the same for the same
    /// seed, and it draws nothing from this one, so what this one gives is unchanged.
    Random fork(uint32_t salt) const { return Random(seed_ ^ (salt * 0x9E3779B9u)); }
    /// A float in [a, b]: both ends can occur.
    float range(float a, float b);
    /// An int in [a, b): the top is excluded; a when b <= a.
    int range(int a, int b);
    /// A float in [0, 1].
    float value() { return range(0.f, 1.f); }

private:
    std::mt19937 gen_;
    uint32_t seed_;
};

}  // namespace eng
