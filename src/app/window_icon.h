// The window's own icon (title bar, task switcher), from the game's icon art.
#pragma once

#include <string>

struct SDL_Window;

namespace app {

/// Sets the icon of `window` from the PNG at `path` (the built assets' icon.png); false and one
/// log line when the picture cannot be read.
bool setWindowIcon(SDL_Window* window, const std::string& path);

}  // namespace app
