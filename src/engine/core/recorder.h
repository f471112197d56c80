// The engine's record of what a run did, for traces and tests: the diagnostic log lines, the
// named sounds started and the scene loads asked for, each a bounded channel.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// A bounded list of lines, drained oldest first. A long run without a trace never drains it, so
/// past its cap the oldest half goes (each line then costs a constant amount on average) and the
/// lines that went are counted.
class RecordChannel {
public:
    explicit RecordChannel(std::size_t cap) : cap_(cap) {}

    void add(std::string_view line);
    /// Every line added since the last drain, oldest first; clears them (the dropped count stays).
    std::vector<std::string> drain();
    /// The lines waiting to be drained, oldest first.
    const std::vector<std::string>& lines() const { return lines_; }
    /// How many lines went unread past the cap since the last takeDropped.
    std::size_t dropped() const { return dropped_; }
    /// The dropped count, which starts again from zero.
    std::size_t takeDropped();
    std::size_t cap() const { return cap_; }
    /// Puts the lines of `earlier` (and its dropped count) in front of this channel's and empties it.
    void takeOver(RecordChannel& earlier);
    /// Forgets the lines and the dropped count.
    void clear();

private:
    void trim();

    std::size_t cap_;
    std::vector<std::string> lines_;
    std::size_t dropped_ = 0;
};

/// One engine's record. The log also keeps a history of its latest lines that draining leaves
/// alone (tests read it); drops from any channel are reported as lines of the log when it drains.
class Recorder {
public:
    static constexpr std::size_t kLogCap = 4096;
    static constexpr std::size_t kSoundCap = 4096;
    static constexpr std::size_t kSceneCap = 1024;

    Recorder() = default;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// One diagnostic line (echoed to stderr when the log's echo is on).
    void log(std::string_view line);
    /// The name of a sound that was started.
    void sound(std::string_view name);
    /// The name of a scene whose load was asked for.
    void sceneRequest(std::string_view name);

    /// The log lines since the last drain, oldest first; clears them. When lines had to go from
    /// a channel since the last drain, a first line says how many ("log: N earlier lines were
    /// dropped", and likewise for sounds and scenes).
    std::vector<std::string> drainLog();
    /// The sound names since the last drain, in order; clears them.
    std::vector<std::string> drainSounds();
    /// The scene loads asked for since the last drain, in order; clears them.
    std::vector<std::string> drainSceneRequests();

    /// The latest log lines since this recorder started or its log was cleared, oldest first.
    const std::vector<std::string>& logHistory() const { return history_; }
    bool logContains(std::string_view text) const;
    /// Forgets the log's history, its undrained lines and its dropped count.
    void clearLog();
    /// Puts the log of `earlier` (undrained lines, dropped count, history) in front of this one's
    /// and empties it: how an engine takes over the lines logged before it.
    void takeOverLog(Recorder& earlier);

    const RecordChannel& logChannel() const { return log_; }
    const RecordChannel& soundChannel() const { return sounds_; }
    const RecordChannel& sceneChannel() const { return scenes_; }

private:
    RecordChannel log_{kLogCap};
    RecordChannel sounds_{kSoundCap};
    RecordChannel scenes_{kSceneCap};
    std::vector<std::string> history_;
};

}  // namespace eng
