// The sprite cycle of a drink line: each frame of the list shown for stepSecond, then the first again.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/engine.h"
#include "engine/render/sprite_renderer.h"
#include "game/drink/drink_line_handl.h"

namespace {

// Sprites without textures still compare by their rectangles, which is all the cycle needs.
eng::Sprite frame(int i) {
    eng::Sprite s;
    s.setRect({i, 0, 1, 1});
    return s;
}

TEST(DrinkLineHandl, CyclesThroughItsSpritesAtAFixedPace) {
    eng::Engine engine;
    auto* obj = engine.createObject("Line");
    auto* sr = obj->addComponent<eng::SpriteRenderer>();
    auto* line = obj->addComponent<DrinkLineHandl>();
    line->SpList = {frame(0), frame(1), frame(2)};
    line->stepSecond = 0.1f;
    line->spRender = sr;

    std::vector<int> seen;
    for (int i = 0; i < 42; ++i) {  // 0.7 s at 60 frames a second
        engine.step(1.f / 60.f);
        seen.push_back(sr->sprite.rect().x);
    }
    // Shown at once, each for 0.1 s (6 frames), then the first again.
    const std::vector<int> expect = {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0, 0, 0,
                                     0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(seen, expect);

    // Deactivated, the routine ends and does not come back with the object.
    obj->setActive(false);
    engine.step(1.f / 60.f);
    obj->setActive(true);
    const int shown = sr->sprite.rect().x;
    for (int i = 0; i < 30; ++i) engine.step(1.f / 60.f);
    EXPECT_EQ(sr->sprite.rect().x, shown);
}

TEST(DrinkLineHandl, EmptyListShowsNothingAndOneSpriteStays) {
    eng::Engine engine;
    auto* obj = engine.createObject("Line");
    auto* sr = obj->addComponent<eng::SpriteRenderer>();
    auto* line = obj->addComponent<DrinkLineHandl>();
    line->spRender = sr;
    engine.step(1.f / 60.f);
    EXPECT_FALSE(sr->sprite.valid());
    EXPECT_EQ(engine.runningRoutineCount(), 0u);

    auto* obj2 = engine.createObject("One");
    auto* sr2 = obj2->addComponent<eng::SpriteRenderer>();
    auto* one = obj2->addComponent<DrinkLineHandl>();
    one->SpList = {frame(7)};
    one->spRender = sr2;
    for (int i = 0; i < 20; ++i) engine.step(1.f / 60.f);
    EXPECT_EQ(sr2->sprite.rect().x, 7);
}

}  // namespace
