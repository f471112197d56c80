// The "Game" scene: the painted background, the main camera fitted to it, the HUD and the swipe
// detector; the chosen drink is created by the scene's Game component one frame after it starts.
#pragma once

namespace eng {
class Engine;
}

namespace scenes {

void buildGameScene(eng::Engine& engine);

}  // namespace scenes
