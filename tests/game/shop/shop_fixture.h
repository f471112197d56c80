// The shop on the game's shared fixture: the real scenes, templates, catalogue and offer dialog,
// and the game scene of a drink.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "game/audio/sound_controller.h"
#include "game/drink/drink.h"
#include "game/game/game.h"
#include "game/game/game_ui.h"
#include "game/game_fixture.h"
#include "game/shop/fruits.h"

namespace shoptest {

class ShopTest : public gametest::GameTest {
protected:
    void SetUp() override {
        gametest::GameTest::SetUp();
        ASSERT_TRUE(Fruits::Instance(engine));
    }

    /// Loads the game scene for a drink and runs until the drink exists and has started.
    Drink* loadGame(int itemIndex) {
        Game::itemIndex(engine) = itemIndex;
        engine.loadSceneNow("Game");
        for (int i = 0; i < 10 && !(Game::Instance(engine) && Game::Instance(engine)->drink); ++i) step();
        step();
        return Game::Instance(engine) ? Game::Instance(engine)->drink.get() : nullptr;
    }
};

}  // namespace shoptest
