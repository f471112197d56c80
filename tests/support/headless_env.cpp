// Every test program runs without a display or a sound card: SDL's dummy video and audio drivers
// and its software renderer, unless the caller's environment already names others. Set here, at
// start-up, because a test's ENVIRONMENT property carries only one entry through test discovery.
#include <cstdlib>

namespace {
const bool headlessDrivers = [] {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_RENDER_DRIVER", "software", 0);
    return true;
}();
}  // namespace
