// The sound controller of the whole run, with the game's bank of named sounds.
#pragma once

namespace eng {
class Engine;
}

namespace scenes {

/// Creates the sound controller unless one is already in charge.
void createSoundController(eng::Engine& engine);

}  // namespace scenes
