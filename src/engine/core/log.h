// The debug log: diagnostic lines that tests and traces read and the player never sees.
//
// The lines are kept by the recorder of the engine that is running (Engine::recorder()). Code
// with an engine at hand records through it; logLine is the one free entry point for the code that
// has none (the settings store opening, data-file parsers, OS functions, camera backends, the
// display...), so that those need not carry an engine. It is the one process-wide sink left:
// it writes to the recorder of the first engine started that is still alive; with no engine
// alive, to a bounded pre-engine log that the next engine to start takes over. When that engine
// ends, its log passes on to the next engine alive (or back to the pre-engine log).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Recorder;

/// Appends one diagnostic line (also echoed to stderr when echo is on).
void logLine(std::string_view line);

/// Every line logged since the last drain, oldest first; clears them. At most a few thousand
/// are kept: when older ones had to go, a first line says how many.
std::vector<std::string> drainLog();

/// The latest lines logged since the process started or the last clear (tests read this); at most a
/// few thousand.
const std::vector<std::string>& logHistory();

/// Forgets the history and the undrained lines (between tests).
void clearLog();

/// Echo each line to stderr as it is logged (--verbose), for every recorder.
void setLogEcho(bool on);
bool logEcho();

/// True when some line in the history contains the given text.
bool logContains(std::string_view text);

/// The recorder free log lines go to now: the first engine's alive, else the pre-engine log.
Recorder& logSink();

namespace log_detail {
/// An engine's recorder, from its engine's start (taking the pre-engine log over when it is the
/// only engine) to its end (handing its log on).
void attach(Recorder& r);
void detach(Recorder& r);
}  // namespace log_detail

}  // namespace eng
