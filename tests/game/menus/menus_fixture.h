// The real menus on the game's shared fixture.
#pragma once

#include "game/game_fixture.h"

namespace menutest {

using MenusTest = gametest::GameTest;

}  // namespace menutest
