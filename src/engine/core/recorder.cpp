/*
 * Keeps bounded lists of lines for the log, sounds and scene requests. A log line is stored twice:
 * in a channel that draining empties, and in a history that draining leaves alone. Channels count
 * the lines they drop, and drainLog reports the counts of all three channels at the front of its
 * result. A takeover joins two logs, older lines first, and trims the result to the cap again.
 */
#include "engine/core/recorder.h"

#include <cstdio>
#include <iterator>

#include "engine/core/log.h"

namespace eng {
namespace {
// n must not exceed the number of lines.
void dropOldest(std::vector<std::string>& lines, std::size_t n) {
    lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
}

// Keeps at most cap lines, dropping the oldest half at a time; returns how many went.
std::size_t bound(std::vector<std::string>& lines, std::size_t cap) {
    std::size_t gone = 0;
    while (lines.size() > cap) {
        // Drops the excess or half the cap, whichever is larger, so one pass is enough. With a cap
        // of 4096, 5000 lines lose 2048 and 8000 lose 3904.
        const std::size_t n = lines.size() - cap > cap / 2 ? lines.size() - cap : cap / 2;
        dropOldest(lines, n);
        gone += n;
    }
    return gone;
}

void prepend(std::vector<std::string>& lines, std::vector<std::string>& earlier) {
    // Appending to the earlier list and swapping puts its lines first. The two arguments must be
    // different vectors, since the second is cleared at the end.
    earlier.insert(earlier.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    lines.swap(earlier);
    earlier.clear();
}
}  // namespace

// ---------------------------------------------------------------- RecordChannel

void RecordChannel::add(std::string_view line) {
    if (lines_.size() >= cap_) {
        // Half of a cap of 1 rounds down to zero, so the whole list goes instead to make room.
        const std::size_t n = cap_ / 2 > 0 ? cap_ / 2 : lines_.size();
        dropOldest(lines_, n);
        dropped_ += n;
    }
    lines_.emplace_back(line);
}

std::vector<std::string> RecordChannel::drain() {
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
}

std::size_t RecordChannel::takeDropped() {
    const std::size_t n = dropped_;
    dropped_ = 0;
    return n;
}

void RecordChannel::takeOver(RecordChannel& earlier) {
    prepend(lines_, earlier.lines_);
    // Losses counted before the takeover move along with the lines, and those caused by joining
    // the lists are added next.
    dropped_ += earlier.takeDropped();
    dropped_ += bound(lines_, cap_);
}

void RecordChannel::clear() {
    lines_.clear();
    dropped_ = 0;
}

// ---------------------------------------------------------------- Recorder

void Recorder::log(std::string_view line) {
    log_.add(line);
    // Lines that leave the history are not counted, unlike those dropped by the channel.
    if (history_.size() >= kLogCap) dropOldest(history_, history_.size() / 2);
    history_.emplace_back(line);
    // A string_view need not end in a null character, so the length is passed as the precision.
    if (logEcho()) std::fprintf(stderr, "[log] %.*s\n", static_cast<int>(line.size()), line.data());
}

void Recorder::sound(std::string_view name) { sounds_.add(name); }

void Recorder::sceneRequest(std::string_view name) { scenes_.add(name); }

std::vector<std::string> Recorder::drainLog() {
    std::vector<std::string> notes;
    // Taking a count resets it, so each loss is reported once. drainSounds and drainSceneRequests
    // leave their counts for this method to report.
    if (const std::size_t n = log_.takeDropped())
        notes.push_back("log: " + std::to_string(n) + " earlier lines were dropped");
    if (const std::size_t n = sounds_.takeDropped())
        notes.push_back("sounds: " + std::to_string(n) + " earlier sound names were dropped");
    if (const std::size_t n = scenes_.takeDropped())
        notes.push_back("scenes: " + std::to_string(n) + " earlier scene requests were dropped");
    std::vector<std::string> out = log_.drain();
    if (!notes.empty()) out.insert(out.begin(), std::make_move_iterator(notes.begin()), std::make_move_iterator(notes.end()));
    return out;
}

std::vector<std::string> Recorder::drainSounds() { return sounds_.drain(); }

std::vector<std::string> Recorder::drainSceneRequests() { return scenes_.drain(); }

bool Recorder::logContains(std::string_view text) const {
    for (const auto& l : history_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void Recorder::clearLog() {
    log_.clear();
    history_.clear();
}

void Recorder::takeOverLog(Recorder& earlier) {
    // Taking over from itself would end with prepend clearing the list it had just filled.
    if (&earlier == this) return;
    log_.takeOver(earlier.log_);
    prepend(history_, earlier.history_);
    bound(history_, kLogCap);
}

}  // namespace eng
