// The "Select" scene: the coin balance, the way back, and two sliding frames of drink buttons.
#pragma once

namespace eng {
class Engine;
}

namespace scenes {

void buildSelectScene(eng::Engine& engine);

}  // namespace scenes
