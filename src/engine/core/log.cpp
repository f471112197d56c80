#include "engine/core/log.h"

#include <cstdio>

namespace eng {
namespace {
struct LogState {
    std::vector<std::string> pending;
    std::vector<std::string> history;
    bool echo = false;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void logLine(std::string_view line) {
    LogState& s = state();
    s.pending.emplace_back(line);
    // The history is for tests; keep it bounded so a long windowed run cannot grow without end.
    if (s.history.size() >= 100000) s.history.erase(s.history.begin(), s.history.begin() + 50000);
    s.history.emplace_back(line);
    if (s.echo) std::fprintf(stderr, "[log] %.*s\n", static_cast<int>(line.size()), line.data());
}

std::vector<std::string> drainLog() {
    std::vector<std::string> out;
    out.swap(state().pending);
    return out;
}

const std::vector<std::string>& logHistory() { return state().history; }

void clearLog() {
    state().pending.clear();
    state().history.clear();
}

void setLogEcho(bool on) { state().echo = on; }

bool logContains(std::string_view text) {
    for (const auto& l : state().history)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace eng
