#include "engine/core/log.h"

#include <cstddef>
#include <cstdio>

namespace eng {
namespace {
// Both lists are bounded: a long run without a trace never drains the pending lines, and the
// history is for tests. Past the bound the oldest lines go, half at a time so that each line
// costs a constant amount on average.
constexpr size_t kMaxLines = 4096;

struct LogState {
    std::vector<std::string> pending;
    size_t pendingDropped = 0;
    std::vector<std::string> history;
    bool echo = false;
};
LogState& state() {
    static LogState s;
    return s;
}

void dropOldestHalf(std::vector<std::string>& lines) {
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(lines.size() / 2));
}
}  // namespace

void logLine(std::string_view line) {
    LogState& s = state();
    if (s.pending.size() >= kMaxLines) {
        s.pendingDropped += s.pending.size() / 2;
        dropOldestHalf(s.pending);
    }
    s.pending.emplace_back(line);
    if (s.history.size() >= kMaxLines) dropOldestHalf(s.history);
    s.history.emplace_back(line);
    if (s.echo) std::fprintf(stderr, "[log] %.*s\n", static_cast<int>(line.size()), line.data());
}

std::vector<std::string> drainLog() {
    LogState& s = state();
    std::vector<std::string> out;
    out.swap(s.pending);
    if (s.pendingDropped > 0) {
        out.insert(out.begin(), "log: " + std::to_string(s.pendingDropped) + " earlier lines were dropped");
        s.pendingDropped = 0;
    }
    return out;
}

const std::vector<std::string>& logHistory() { return state().history; }

void clearLog() {
    state().pending.clear();
    state().pendingDropped = 0;
    state().history.clear();
}

void setLogEcho(bool on) { state().echo = on; }

bool logContains(std::string_view text) {
    for (const auto& l : state().history)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace eng
