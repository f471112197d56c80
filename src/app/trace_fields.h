// The fields of a trace record beyond label, t, frame, scene and log, read from the game's own state.
#pragma once

#include "app/trace.h"

namespace app {

/// Adds every game field to the trace, in record order.
void addTraceFields(TraceWriter& trace);

}  // namespace app
