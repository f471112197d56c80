// The output side of audio: voices that sound clips. Sources keep the playback state themselves
// (on the game clock); a backend only turns their commands into sound, or into nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

/// Which output an AudioSystem uses.
enum class AudioBackendKind { Silent, Mixer };

/// "silent" or "mixer".
const char* audioBackendName(AudioBackendKind kind);

/// Voices that play one clip at a time each. Ids are small non-negative integers, reused after
/// closeVoice(). Every call with an id that is not open is ignored.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual AudioBackendKind kind() const = 0;

    /// A new voice, or -1 when the output cannot give one.
    virtual int openVoice() = 0;
    /// Stops the voice and gives its id back.
    virtual void closeVoice(int voice) = 0;
    /// Converts a clip for playing ahead of its first play (optional; play() does it when needed).
    /// Never waits for a clip that is still decoding.
    virtual void prepare(const ClipPtr& /*clip*/) {}
    /// Starts clip on voice at `fromSeconds`, replacing what the voice played.
    virtual void play(int voice, const ClipPtr& clip, double fromSeconds, bool loop, float gain) = 0;
    virtual void stop(int voice) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    /// Loudness 0..1 (0 while muted).
    virtual void setGain(int voice, float gain) = 0;
    /// Once a frame, after the frame's components have run.
    virtual void update() {}
};

/// Plays nothing and needs no device: the headless output. It remembers the last command each
/// voice was given, so tests can see what a device would have been told.
///
/// Implemented: every AudioBackend call, voice ids reused like the mixer's.
/// Limitations: a voice's `state` is the last command, not whether its clip has ended; whether a
/// sound is still playing is the source's to say (it follows the game clock for every backend).
class SilentBackend final : public AudioBackend {
public:
    enum class VoiceState { Closed, Idle, Playing, Paused };
    struct Voice {
        VoiceState state = VoiceState::Closed;
        ClipPtr clip;
        double from = 0.0;
        bool loop = false;
        float gain = 1.f;
        uint32_t starts = 0;  // play() calls since the voice was opened
    };

    AudioBackendKind kind() const override { return AudioBackendKind::Silent; }
    int openVoice() override;
    void closeVoice(int voice) override;
    void play(int voice, const ClipPtr& clip, double fromSeconds, bool loop, float gain) override;
    void stop(int voice) override;
    void pause(int voice) override;
    void resume(int voice) override;
    void setGain(int voice, float gain) override;

    /// The voice with this id (a closed one when the id was never opened).
    const Voice& voice(int id) const;
    /// Number of voices open now.
    int openVoiceCount() const;

private:
    Voice* open(int id);
    std::vector<Voice> voices_;
    std::vector<int> free_;
};

/// Opens SDL2_mixer on the default audio device (44100 Hz, 16-bit stereo); each voice is a mixer
/// channel. Empty, with the reason in `error`, when the device cannot be opened or another mixer
/// output is already open.
///
/// Implemented: channels allocated as voices are opened, clips converted to the device format
/// once each, playing from any position (looping from a position rotates a copy of the clip so
/// the loop stays seamless), pause/resume, gain; a clip still to be decoded is queued for the
/// decoder and starts, from the next frame on, once decoded, as far in as the wait lasted (the
/// game never waits for a decoder).
/// Limitations: one mixer output per process; channels are never handed back to SDL_mixer
/// (closed ids are reused instead).
std::unique_ptr<AudioBackend> openMixerBackend(std::string& error);

/// The one factor the mixer output scales every sounding voice by, given the sum of their peaks
/// (each clip's peak times its gain, as shares of full scale): 1 while that sum stays under the
/// output's ceiling (0.9 of full scale), else what brings it down to the ceiling.
float mixHeadroom(float sumOfPeaks);

}  // namespace eng
