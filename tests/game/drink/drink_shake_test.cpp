// The drink's own shake test, in the whole game: a reading exactly 2 g away from the drink's
// filtered value is a shake, one a hair under is not. The filter's arithmetic has its own cases
// (drink_math_test.cpp); these catch a drink that compares against any other threshold.
#include <gtest/gtest.h>

#include <cmath>

#include "game/drink/drink.h"
#include "game/drink/drink_math.h"
#include "support/game_engine.h"

namespace {

TEST(DrinkShake, ExactlyTwoGFromTheFilteredReadingIsAShakeAHairUnderIsNot) {
    game_engine::GameEngine game(QUAFFORA_TEST_BINARY_DIR, 0);
    ASSERT_TRUE(game.ok()) << game.error;
    const float dt = 1.f / 60.f;
    const eng::Vec3 held{0.f, -1.f, 0.f};
    game.input->setAccelerationOverride(held);
    for (int i = 0; i < 10; ++i) game.engine.step(dt);  // the drink is made and started: its threshold is set
    const auto drinks = game.engine.findComponents<Drink>();
    ASSERT_EQ(drinks.size(), 1u);
    Drink* drink = drinks.front();

    // From a filter at rest on `held`, this jolt leaves the reading exactly 2 g away from the
    // freshly filtered value (the filter's own test pins that arithmetic).
    const float exact = 2.03389835f;
    const struct {
        const char* what;
        float jolt;
        bool shaken;
    } cases[] = {
        {"exactly 2 g away", exact, true},
        {"a hair under 2 g", std::nextafter(exact, 0.f), false},
        {"2.25 g away", exact * 1.125f, true},
        {"held still", 0.f, false},
    };
    for (const auto& c : cases) {
        drink->lowPassValue = held;
        game.input->setAccelerationOverride(c.jolt == 0.f ? held : eng::Vec3{c.jolt, -1.f, 0.f});
        game.engine.step(dt);
        EXPECT_EQ(drink->isShaked, c.shaken) << c.what << ": departure " << drink->deltaAcceleration.x << " g";
    }
}

}  // namespace
