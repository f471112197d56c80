/*
 * Keeps playback as cursors on the game clock and mirrors each change to backend voices where an
 * audio system exists. A cursor holds a position and the clock time at which it was true, so
 * nothing advances per frame; readers compute the position on demand. Because no event marks the
 * end of a clip, methods settle a cursor before trusting its state, which turns a Playing cursor
 * past its length into a Stopped one. State changes happen with or without a voice, so isPlaying()
 * and time() answer the same when there is no output.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace eng {
namespace {
double lengthOf(const ClipPtr& c) { return c ? c->lengthSeconds() : 0.0; }
}  // namespace

// Does nothing after onDestroyed(), since detach() returns once system_ is null; it covers a
// source destroyed while still attached.
AudioSource::~AudioSource() { detach(); }

double AudioSource::now() const { return engine().time().time; }

bool AudioSource::canPlay() const {
    return enabled() && object().activeInHierarchy() && !object().isDestroying();
}

float AudioSource::gain() const { return mute_ ? 0.f : volume_; }

// Resets the cursor only, so the clip pointer and voice stay as they are. With length 2.5, from
// 1.0 and since 10, the clip counts as ended from clock 11.5 on. Paused cursors and loops are left
// alone.
void AudioSource::settle(Cursor& c, double length, bool loop, double now) {
    if (c.state == State::Playing && !loop && c.from + (now - c.since) >= length) c = Cursor{};
}

// Expects a settled cursor: without looping, the result is not capped at length.
double AudioSource::position(const Cursor& c, double length, bool loop, double now) {
    switch (c.state) {
        case State::Stopped:
            return 0.0;
        case State::Paused:
            return c.from;
        case State::Playing:
            break;
    }
    double p = c.from + (now - c.since);
    // A 1 s loop with from 0.5 and since 10 gives 2.9 at clock 12.4, which folds to 0.9. The
    // length test keeps fmod from dividing by zero.
    if (loop && length > 0.0) p = std::fmod(p, length);
    return p;
}

// Const because main_ and oneShots_ are mutable: queries such as oneShotsPlaying() may retire
// ended sounds.
void AudioSource::settleAll() const {
    const double t = now();
    settle(main_, lengthOf(clip_), loop_, t);
    for (OneShot& s : oneShots_) settle(s.cursor, lengthOf(s.clip), false, t);
}

// ---------------------------------------------------------------- output

void AudioSource::attach() {
    // Makes repeated calls free, so start() and playOneShot() can call this each time and pick up
    // an audio system that was absent at creation.
    if (system_) return;
    system_ = engine().system<AudioSystem>();
    if (!system_) return;
    system_->add(this);
    AudioBackend& b = system_->backend();
    voice_ = b.openVoice();
    if (voice_ >= 0) b.setGain(voice_, gain());
    for (OneShot& s : oneShots_) s.voice = b.openVoice();
    if (clip_) b.prepare(clip_);
}

void AudioSource::detach() {
    if (!system_) return;
    AudioBackend& b = system_->backend();
    if (voice_ >= 0) b.closeVoice(voice_);
    voice_ = -1;
    for (OneShot& s : oneShots_) {
        if (s.voice >= 0) b.closeVoice(s.voice);
        s.voice = -1;
    }
    AudioSystem* sys = system_;
    // Cleared before remove(), so a detach() reached from there would return at once. Voices are
    // closed above while the backend is still reachable.
    system_ = nullptr;
    sys->remove(this);
}

void AudioSource::pushGain() {
    if (!system_) return;
    AudioBackend& b = system_->backend();
    const float g = gain();
    if (voice_ >= 0) b.setGain(voice_, g);
    for (const OneShot& s : oneShots_)
        if (s.voice >= 0) b.setGain(s.voice, g * s.scale);
}

// ---------------------------------------------------------------- callbacks

void AudioSource::onCreated() { attach(); }

void AudioSource::onEnabled() {
    if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisabled() { stop(); }

// Stop comes first because it needs system_ to reach the voices that detach() then closes.
void AudioSource::onDestroyed() {
    stop();
    detach();
}

// ---------------------------------------------------------------- settings

void AudioSource::setClip(ClipPtr clip) {
    // Setting the same clip again leaves playback running. One-shots are untouched by a change of
    // clip.
    if (clip == clip_) return;
    main_ = Cursor{};
    nextStart_ = 0.0;
    seekedWhilePaused_ = false;
    if (system_ && voice_ >= 0) system_->backend().stop(voice_);
    clip_ = std::move(clip);
    if (system_ && clip_) system_->backend().prepare(clip_);
}

void AudioSource::setLoop(bool on) {
    if (on == loop_) return;
    const double t = now();
    // Settled under the old setting, so a clip that already ended is not revived by turning
    // looping on.
    settle(main_, lengthOf(clip_), loop_, t);
    if (main_.state == State::Playing) {
        // Go on from where the clip is, under the new setting.
        const double pos = position(main_, lengthOf(clip_), loop_, t);
        loop_ = on;
        // Rebasing matters when looping is turned off: a 2 s clip looping for 5 s stands at 1.0
        // and should end 1 s later, whereas the old cursor would count 5 s and end at once.
        main_.from = pos;
        main_.since = t;
        if (system_ && voice_ >= 0) system_->backend().play(voice_, clip_, pos, loop_, gain());
        return;
    }
    loop_ = on;
}

void AudioSource::setMute(bool on) {
    if (on == mute_) return;
    mute_ = on;
    pushGain();
}

void AudioSource::setVolume(float v) {
    // NaN would pass through clamp, so non-finite values become 0; that includes positive
    // infinity.
    v = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
    if (v == volume_) return;
    volume_ = v;
    pushGain();
}

// ---------------------------------------------------------------- transport

void AudioSource::play() {
    if (!clip_ || clip_->frames() == 0) return;
    if (!canPlay()) {
        // The flag is shared with playOneShot(), so a source logs this once, not on every attempt.
        if (!warnedDisabled_) engine().recorder().log("audio: cannot play a disabled audio source on " + object().path());
        warnedDisabled_ = true;
        return;
    }
    // Must precede the state tests, and resuming through unPause() also resumes paused one-shots.
    settleAll();
    if (main_.state == State::Paused) {
        unPause();
        return;
    }
    const double from = nextStart_;
    // A position set while stopped is used for one start only; the following play() begins at 0.
    nextStart_ = 0.0;
    start(from);
}

void AudioSource::start(double from) {
    attach();
    main_ = Cursor{State::Playing, from, now()};
    seekedWhilePaused_ = false;
    if (system_ && voice_ >= 0) system_->backend().play(voice_, clip_, from, loop_, gain());
}

void AudioSource::stop() {
    main_ = Cursor{};
    nextStart_ = 0.0;
    seekedWhilePaused_ = false;
    AudioBackend* b = system_ ? &system_->backend() : nullptr;
    if (b && voice_ >= 0) b->stop(voice_);
    for (OneShot& s : oneShots_) {
        // An ended slot that was settled is skipped and keeps its clip until reused. Slots and
        // their voices survive a stop for later one-shots.
        if (s.cursor.state == State::Stopped) continue;
        s.cursor = Cursor{};
        s.clip.reset();
        if (b && s.voice >= 0) b->stop(s.voice);
    }
}

void AudioSource::pause() {
    // Without this, a clip that had already run out would be held as Paused and come back on
    // unPause().
    settleAll();
    const double t = now();
    AudioBackend* b = system_ ? &system_->backend() : nullptr;
    if (main_.state == State::Playing) {
        main_.from = position(main_, lengthOf(clip_), loop_, t);
        main_.state = State::Paused;
        if (b && voice_ >= 0) b->pause(voice_);
    }
    for (OneShot& s : oneShots_)
        if (s.cursor.state == State::Playing) {
            s.cursor.from = position(s.cursor, lengthOf(s.clip), false, t);
            s.cursor.state = State::Paused;
            if (b && s.voice >= 0) b->pause(s.voice);
        }
}

void AudioSource::unPause() {
    const double t = now();
    AudioBackend* b = system_ ? &system_->backend() : nullptr;
    if (main_.state == State::Paused) {
        main_.state = State::Playing;
        // Restarting the clock here leaves out the pause: paused at position 2 and resumed at
        // clock 20, the clip stands at 3 at clock 21.
        main_.since = t;
        if (b && voice_ >= 0) {
            // setTime() on a paused source moves only the cursor, so the voice still holds the old
            // position and needs a fresh play() instead of resume().
            if (seekedWhilePaused_)
                b->play(voice_, clip_, main_.from, loop_, gain());
            else
                b->resume(voice_);
        }
        seekedWhilePaused_ = false;
    }
    for (OneShot& s : oneShots_)
        if (s.cursor.state == State::Paused) {
            s.cursor.state = State::Playing;
            s.cursor.since = t;
            if (b && s.voice >= 0) b->resume(s.voice);
        }
}

bool AudioSource::isPlaying() const {
    settle(main_, lengthOf(clip_), loop_, now());
    return main_.state == State::Playing;
}

// Needs no settling, which changes only Playing cursors.
bool AudioSource::isPaused() const { return main_.state == State::Paused; }

float AudioSource::time() const {
    const double t = now();
    settle(main_, lengthOf(clip_), loop_, t);
    // Reports a seek made while stopped, before play() uses it.
    if (main_.state == State::Stopped) return static_cast<float>(nextStart_);
    return static_cast<float>(position(main_, lengthOf(clip_), loop_, t));
}

void AudioSource::setTime(float seconds) {
    if (!clip_) return;
    const double len = clip_->lengthSeconds();
    // The end itself is allowed: 10 s on a 4 s clip gives 4.0, and a playing clip that does not
    // loop then settles as ended.
    const double s = std::isfinite(seconds) ? std::clamp(static_cast<double>(seconds), 0.0, len) : 0.0;
    const double t = now();
    settle(main_, len, loop_, t);
    switch (main_.state) {
        case State::Stopped:
            nextStart_ = s;
            return;
        case State::Paused:
            main_.from = s;
            seekedWhilePaused_ = true;
            return;
        case State::Playing:
            // Playing and then seeking to where it already is (the usual "play, then rewind") is free.
            if (std::abs(position(main_, len, loop_, t) - s) < 1e-9) return;
            main_.from = s;
            main_.since = t;
            if (system_ && voice_ >= 0) system_->backend().play(voice_, clip_, s, loop_, gain());
            return;
    }
}

void AudioSource::playOneShot(ClipPtr clip, float volumeScale) {
    if (!clip || clip->frames() == 0) return;
    if (!canPlay()) {
        if (!warnedDisabled_) engine().recorder().log("audio: cannot play a disabled audio source on " + object().path());
        warnedDisabled_ = true;
        return;
    }
    attach();
    // Frees slots whose sounds have ended, so the search below finds them before growing or taking
    // over a busy one.
    settleAll();
    const double t = now();
    OneShot* slot = nullptr;
    for (OneShot& s : oneShots_)
        if (s.cursor.state == State::Stopped) {
            slot = &s;
            break;
        }
    if (!slot && oneShots_.size() < kMaxOneShots) {
        oneShots_.reserve(kMaxOneShots);  // once: later slots never move the others
        slot = &oneShots_.emplace_back();
        if (system_) slot->voice = system_->backend().openVoice();
    }
    if (!slot) {
        // Every slot is busy: the one-shot nearest its end gives way.
        double best = 0.0;
        for (OneShot& s : oneShots_) {
            // Paused one-shots compete too, by their held position. With 0.3 s and 1.2 s left, the
            // first is replaced.
            const double left = lengthOf(s.clip) - position(s.cursor, lengthOf(s.clip), false, t);
            if (!slot || left < best) {
                slot = &s;
                best = left;
            }
        }
    }
    slot->clip = std::move(clip);
    slot->scale = std::isfinite(volumeScale) ? std::max(volumeScale, 0.f) : 0.f;
    slot->cursor = Cursor{State::Playing, 0.0, t};
    if (system_) {
        AudioBackend& b = system_->backend();
        // Retries for a slot that got no voice earlier; if none is available, the one-shot still
        // runs on the clock, unheard.
        if (slot->voice < 0) slot->voice = b.openVoice();
        if (slot->voice >= 0) b.play(slot->voice, slot->clip, 0.0, false, gain() * slot->scale);
    }
}

int AudioSource::oneShotsPlaying() const {
    settleAll();
    int n = 0;
    for (const OneShot& s : oneShots_)
        if (s.cursor.state != State::Stopped) ++n;
    return n;
}

}  // namespace eng
