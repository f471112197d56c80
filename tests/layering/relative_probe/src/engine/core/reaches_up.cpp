// The fault the check exists for (tests/layering/CMakeLists.txt runs it on this folder and expects
// it to fail): an engine file reaching the game by a relative path.
#include "../../game/drink/drink.h"
