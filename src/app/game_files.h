// Where the game's files are: the built assets (sprites, sounds, the icon) and the data files
// (catalogue, configuration, the privacy page), found from the executable's own place so that the
// same binary runs from its build tree and from an installed tree under any prefix.
#pragma once

#include <string>

namespace app {

struct GameFiles {
    std::string assets;  // the folder holding sprites/ and sounds/
    std::string data;    // the folder holding catalogue.json and config.json
};

/// The game's folders for an executable in `exeDir`: beside it (`assets/`, `data/`: the build
/// tree), else `../share/quaffora/` (an installed tree: bin/ beside share/); when neither holds
/// both folders, the ones beside the executable, so the missing file is named from there.
/// QUAFFORA_ASSETS and QUAFFORA_DATA, when set and not empty, win over either.
GameFiles findGameFiles(const std::string& exeDir);

/// The folder of the running executable (from /proc/self/exe), or empty when it cannot be read.
std::string executableDirectory();

}  // namespace app
