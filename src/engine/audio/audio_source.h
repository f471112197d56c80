// A component that plays one clip at a time (plus one-shots over it) on its scene object.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace eng {

class AudioSystem;

/// Plays a clip on its scene object. Playback follows the game clock: the position is the game
/// time that has passed since the clip was started (less the time spent paused), read when asked,
/// so a 2.5 s clip started in the frame whose clock is t plays through every frame before
/// t + 2.5 and has ended in the first frame at or after it, whichever output (if any) sounds it.
/// Disabling or destroying the component, or deactivating its object, stops it and its one-shots.
class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const ClipPtr& clip() const { return clip_; }
    /// Sets the clip; a different clip stops what was playing.
    void setClip(ClipPtr clip);
    bool loop() const { return loop_; }
    /// Sets looping; a playing clip keeps its position and goes on with the new setting.
    void setLoop(bool on);
    bool mute() const { return mute_; }
    /// Muting silences the source and its one-shots; they go on playing (and their time runs).
    void setMute(bool on);
    float volume() const { return volume_; }
    /// Loudness 0..1 (clamped).
    void setVolume(float v);
    bool playOnAwake() const { return playOnAwake_; }
    /// Whether the clip starts each time the component becomes enabled. Off unless set.
    void setPlayOnAwake(bool on) { playOnAwake_ = on; }

    /// Starts the clip from the beginning (again, when it is playing). A paused clip resumes where
    /// it stopped instead. Nothing happens without a clip or while the component cannot play
    /// (disabled, its object inactive or being destroyed).
    void play();
    /// Stops the clip and every one-shot; the position goes back to 0.
    void stop();
    /// Holds the clip and the one-shots where they are; isPlaying() reads false until unPause().
    void pause();
    /// Resumes what pause() held; does nothing when nothing is paused.
    void unPause();
    /// True while the clip is playing (not paused, not ended); one-shots do not count.
    bool isPlaying() const;
    /// True while the clip is paused.
    bool isPaused() const;

    /// The clip's playback position in seconds (0 when stopped or ended; within one cycle for a loop).
    float time() const;
    /// Moves the playback position (clamped into the clip). On a stopped source it is where the
    /// next play() starts.
    void setTime(float seconds);

    /// Plays clip once over whatever is playing, without interrupting it, at volume × volumeScale.
    void playOneShot(ClipPtr clip, float volumeScale = 1.f);
    /// Number of one-shots still playing (paused ones included).
    int oneShotsPlaying() const;

    /// The output voice of the clip (-1 without an audio system); for engine code and tests.
    int voice() const { return voice_; }

protected:
    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    friend class AudioSystem;

    enum class State : uint8_t { Stopped, Playing, Paused };
    // Where one sound stands on the game clock: at position `from` at clock `since`.
    struct Cursor {
        State state = State::Stopped;
        double from = 0.0;
        double since = 0.0;
    };
    struct OneShot {
        ClipPtr clip;
        float scale = 1.f;
        Cursor cursor;
        int voice = -1;
    };
    static constexpr size_t kMaxOneShots = 8;

    double now() const;
    bool canPlay() const;
    float gain() const;
    /// Marks a clip that has run its length as stopped.
    static void settle(Cursor& c, double length, bool loop, double now);
    static double position(const Cursor& c, double length, bool loop, double now);
    void settleAll() const;
    void start(double from);
    void attach();
    void detach();
    void pushGain();

    ClipPtr clip_;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = false;
    float volume_ = 1.f;
    mutable Cursor main_;
    double nextStart_ = 0.0;
    bool seekedWhilePaused_ = false;
    mutable std::vector<OneShot> oneShots_;
    bool warnedDisabled_ = false;

    AudioSystem* system_ = nullptr;
    int voice_ = -1;
};

}  // namespace eng
