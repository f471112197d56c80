#include "game/menus/menu_bubbles.h"

#include <cmath>
#include <cstdint>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace {

// A fraction 0..1 that looks random but depends only on (i, salt).
float hashed(int i, std::uint32_t salt) {
    std::uint32_t h = static_cast<std::uint32_t>(i) * 0x9E3779B1u ^ salt * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFu) / 65535.f;
}

}  // namespace

float MenuBubbles::diameter(int i) { return 36.f + 64.f * hashed(i, 1); }

eng::Vec2 MenuBubbles::placeAt(int i, double seconds, eng::Vec2 field) {
    const float d = diameter(i);
    const float speed = 45.f + 70.f * hashed(i, 2);  // units per second: slow enough to stay calm
    const float sway = 14.f + 26.f * hashed(i, 3);
    const float swayRate = 0.35f + 0.4f * hashed(i, 4);
    // Columns spread over the width, each bubble in a slot of its own, so they never bunch up.
    const float column = (static_cast<float>(i % 8) + 0.2f + 0.6f * hashed(i, 5)) / 8.f;
    const double travel = static_cast<double>(field.y + d);
    const double y = std::fmod(static_cast<double>(hashed(i, 6)) * travel + seconds * speed, travel) - d * 0.5;
    const double phase = 6.2831853 * hashed(i, 7);
    const float x = column * field.x + sway * static_cast<float>(std::sin(seconds * swayRate * 6.2831853 + phase));
    return {x, static_cast<float>(y)};
}

void MenuBubbles::onFrame() {
    const eng::UiRect* field = object().getComponent<eng::UiRect>();
    if (!field) return;
    const eng::Vec2 size = field->size();
    const double t = engine().time().time;
    for (size_t i = 0; i < bubbles.size(); ++i)
        if (eng::UiRect* r = bubbles[i].get()) r->anchoredPosition = placeAt(static_cast<int>(i), t, size);
}
