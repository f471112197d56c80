#pragma once

#include <functional>

namespace app {

// True where the frame loop is driven by someone else's frames (a web page's), not by our own loop.
#ifdef __EMSCRIPTEN__
inline constexpr bool kBrowserFrames = true;
#else
inline constexpr bool kBrowserFrames = false;
#endif

// Runs frame() until it answers false, then done(), whose answer is the run's exit code.
// On the desktop that is a plain loop and the exit code is returned. In a browser frame() runs
// once per animation frame of the page; this call never returns (the caller's stack stays as it is,
// so what frame() and done() refer to lives on), and done()'s code goes to the page.
int runFrameLoop(std::function<bool()> frame, std::function<int()> done);

// Calls fn(arg) and returns its answer. In a browser it runs on a stack of its own that nothing
// else uses: when runFrameLoop leaves run() by unwinding, the unwinding gives the browser's stack
// back to later calls from the page (events, frames), while run()'s objects must stay untouched.
int runOnOwnStack(int (*fn)(void*), void* arg);

}  // namespace app
