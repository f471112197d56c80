/*
 * Sends free log calls to one recorder picked at each call: the front of the list of attached
 * recorders, or the pre-engine one while that list is empty. The list holds bare pointers, so a
 * recorder has to be detached before it is destroyed.
 */
#include "engine/core/log.h"

#include <algorithm>

#include "engine/core/recorder.h"

namespace eng {
namespace {
struct LogState {
    Recorder preEngine;              // the log while no engine is alive
    std::vector<Recorder*> engines;  // the recorders of the engines alive, in the order they started
    bool echo = false;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

Recorder& logSink() {
    LogState& s = state();
    return s.engines.empty() ? s.preEngine : *s.engines.front();
}

namespace log_detail {
void attach(Recorder& r) {
    LogState& s = state();
    // The emptiness test has to come before the push, or the first recorder would never take the
    // pre-engine lines.
    if (s.engines.empty()) r.takeOverLog(s.preEngine);
    s.engines.push_back(&r);
}

void detach(Recorder& r) {
    LogState& s = state();
    const auto it = std::find(s.engines.begin(), s.engines.end(), &r);
    if (it == s.engines.end()) return;
    const bool wasSink = it == s.engines.begin();
    s.engines.erase(it);
    // With r erased, logSink() already names its successor.
    if (wasSink) logSink().takeOverLog(r);
}
}  // namespace log_detail

void logLine(std::string_view line) { logSink().log(line); }

std::vector<std::string> drainLog() { return logSink().drainLog(); }

const std::vector<std::string>& logHistory() { return logSink().logHistory(); }

void clearLog() { logSink().clearLog(); }

void setLogEcho(bool on) { state().echo = on; }

bool logEcho() { return state().echo; }

bool logContains(std::string_view text) { return logSink().logContains(text); }

}  // namespace eng
