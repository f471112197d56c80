/*
 * Loads an image file and sets it as the window's icon, returning false for a null window or
 * unreadable image.
 */
#include "app/window_icon.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.h"

namespace app {

bool setWindowIcon(SDL_Window* window, const std::string& path) {
    if (window == nullptr) return false;
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (icon == nullptr) {
        eng::logLine("window icon: cannot read " + path + ": " + IMG_GetError());
        return false;
    }
    SDL_SetWindowIcon(window, icon);  // SDL keeps its own copy
    // IMG_Load() gives the surface to its caller, who must free it.
    SDL_FreeSurface(icon);
    return true;
}

}  // namespace app
