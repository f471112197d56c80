// The debug log: diagnostic lines that tests and traces read and the player never sees.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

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

/// Echo each line to stderr as it is logged (--verbose).
void setLogEcho(bool on);

/// True when some line in the history contains the given text.
bool logContains(std::string_view text);

}  // namespace eng
