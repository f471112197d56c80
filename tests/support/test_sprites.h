// Generated pictures for drawing tests, so that they do not depend on the game's art.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/sprite.h"

namespace test_sprites {

/// 16×16 pixels in quarters, stored top row first: top-left red, top-right green, bottom-left
/// blue, bottom-right white, so any turn or mirror shows. (The software renderer samples turned
/// textures of two pixels or fewer wrongly, so the quarters are 8 wide.)
inline eng::Sprite quadrants(const eng::Display* display, float pixelsPerUnit = 100.f) {
    constexpr int n = 16;
    std::vector<std::uint8_t> px(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const bool right = x >= n / 2, bottom = y >= n / 2;
            const std::uint8_t r = bottom ? (right ? 255 : 0) : (right ? 0 : 255);
            const std::uint8_t g = bottom ? (right ? 255 : 0) : (right ? 255 : 0);
            const std::uint8_t b = bottom ? 255 : 0;
            std::uint8_t* p = &px[static_cast<size_t>(y * n + x) * 4];
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = 255;
        }
    return eng::makeSprite(display, n, n, px.data(), {0.5f, 0.5f}, pixelsPerUnit);
}

}  // namespace test_sprites
