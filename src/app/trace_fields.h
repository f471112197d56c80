// The fields of a trace record beyond label, t, frame, scene and log, read from the game's own state.
#pragma once

#include "app/trace.h"

namespace app {

/// Adds every game field to the trace, in record order; `boxes` adds the window rects of the drawn
/// UI elements as well (they are many, so only when asked for).
void addTraceFields(TraceWriter& trace, bool boxes = false);

}  // namespace app
