// The game as a program: start-up, the frame loop (fixed frame time headless, real clock in a
// window), the scenario runner, the trace and the shutdown.
#pragma once

#include "app/options.h"

namespace app {

/// Runs the game with the given options; returns the process exit code (2 for bad input).
int run(const Options& options);

}  // namespace app
