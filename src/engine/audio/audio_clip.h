// A sound (16-bit samples in memory) and the bank that loads sounds by name.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace eng {

class AudioClip;

/// How clips are passed around: shared, immutable, and empty when a sound is missing.
using ClipPtr = std::shared_ptr<const AudioClip>;

/// One sound, decoded once: interleaved signed 16-bit samples at the file's own rate.
///
/// An Ogg Vorbis clip knows its rate, channels and length as soon as it is loaded (from the
/// stream's headers and its last page) and is decoded only once an output asks for it: loading
/// costs a file read, and what only needs the length (the game clock, the silent output) never
/// decodes at all. decodeSoon() queues the clip on a worker thread (one clip at a time, in the
/// order asked, so decoding never crowds the game's own thread); samples() takes the result,
/// waiting for it or decoding right there when nobody asked before.
class AudioClip {
public:
    /// Decodes a WAV file; empty (and one log line) when it cannot be read or decoded.
    static ClipPtr loadWav(const std::string& path, std::string name);
    /// Reads an Ogg Vorbis file (decoding waits for the first use); empty (and one log line) when
    /// it cannot be read or is not a Vorbis stream. A stream that breaks off part-way plays what decoded,
    /// then silence, so the clip keeps the length its headers promised.
    static ClipPtr loadOgg(const std::string& path, std::string name);
    /// A clip from samples made in memory (interleaved by channel). Empty when the rate or the
    /// channel count is not positive or the samples do not fill whole frames.
    static ClipPtr fromSamples(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// The name a sound is played by: the file name without its folder and extension.
    const std::string& name() const { return name_; }
    /// Length in seconds.
    float length() const { return static_cast<float>(lengthSeconds()); }
    /// Length in seconds, unrounded (playback arithmetic uses this).
    double lengthSeconds() const { return static_cast<double>(frames()) / sampleRate_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    /// Number of sample frames (one sample per channel each).
    size_t frames() const { return frames_; }
    /// Every sample, interleaved: frames() * channels() of them (decodes, or waits for the worker).
    const std::vector<int16_t>& samples() const;
    /// Starts decoding on the worker thread if it has not started; returns at once.
    void decodeSoon() const;
    /// True once samples() would not wait or decode.
    bool decoded() const;
    /// A number no other clip of this process has; backends key their converted copies by it.
    uint64_t id() const { return id_; }

private:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
    struct Decoded {
        std::vector<int16_t> samples;
        std::string error;  // why the stream broke off, if it did
    };
    struct Encoded;  // the file's bytes and what its headers say
    AudioClip(std::string name, int sampleRate, int channels, size_t frames, std::shared_ptr<const Encoded> encoded);
    static Decoded decode(const Encoded& e);
    void take(Decoded d) const;

    std::string name_;
    int sampleRate_;
    int channels_;
    size_t frames_;
    mutable std::mutex decodeMutex_;
    mutable std::shared_ptr<const Encoded> encoded_;  // until decoded
    mutable std::future<Decoded> decoding_;           // valid while the worker has it
    mutable std::vector<int16_t> samples_;
    uint64_t id_;
};

/// Loads clips from the asset folder by name on first use and keeps them: "sounds/<name>.ogg",
/// or "sounds/<name>.wav" where there is no Ogg file.
/// A missing or broken file gives an empty clip and one log line per file, never a crash.
class AudioClipLibrary {
public:
    AudioClipLibrary() = default;
    AudioClipLibrary(const AudioClipLibrary&) = delete;
    AudioClipLibrary& operator=(const AudioClipLibrary&) = delete;

    /// The clip named name (sounds/<name>.ogg or .wav below the asset root), loaded on first use.
    ClipPtr get(const std::string& name);
    /// Whether the named clip loads (loads it if needed).
    bool has(const std::string& name) { return get(name) != nullptr; }
    /// Forgets every cached clip and the missing-file notes (the asset root changed, tests).
    void clear();

private:
    std::unordered_map<std::string, ClipPtr> cache_;  // keyed by file path
    std::unordered_set<std::string> missing_;
};

}  // namespace eng
