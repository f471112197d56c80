/*
 * Keeps the bookkeeping of voices without producing sound. A voice id is an index into voices_,
 * and closed ids go to free_ to be handed out again. The methods that change a voice first pass
 * through open(), which turns an id that is out of range or closed into nullptr, so such calls do
 * nothing.
 */
#include "engine/audio/audio_backend.h"

namespace eng {

const char* audioBackendName(AudioBackendKind kind) {
    return kind == AudioBackendKind::Mixer ? "mixer" : "silent";
}

int SilentBackend::openVoice() {
    int id;
    // The id closed last is reused first; the table grows only when no closed id is left.
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<int>(voices_.size());
        voices_.emplace_back();
    }
    // A reused id starts from a blank record, so its clip, gain and count of starts do not carry
    // over.
    voices_[static_cast<size_t>(id)] = Voice{};
    voices_[static_cast<size_t>(id)].state = VoiceState::Idle;
    return id;
}

SilentBackend::Voice* SilentBackend::open(int id) {
    if (id < 0 || static_cast<size_t>(id) >= voices_.size()) return nullptr;
    Voice& v = voices_[static_cast<size_t>(id)];
    return v.state == VoiceState::Closed ? nullptr : &v;
}

void SilentBackend::closeVoice(int id) {
    Voice* v = open(id);
    if (!v) return;
    *v = Voice{};
    free_.push_back(id);
}

void SilentBackend::play(int id, const ClipPtr& clip, double fromSeconds, bool loop, float gain) {
    Voice* v = open(id);
    if (!v) return;
    v->state = VoiceState::Playing;
    v->clip = clip;
    v->from = fromSeconds;
    v->loop = loop;
    v->gain = gain;
    ++v->starts;
}

void SilentBackend::stop(int id) {
    if (Voice* v = open(id)) v->state = VoiceState::Idle;
}

void SilentBackend::pause(int id) {
    // Only a playing voice can be paused, so a later resume() cannot start one that was idle.
    if (Voice* v = open(id); v && v->state == VoiceState::Playing) v->state = VoiceState::Paused;
}

void SilentBackend::resume(int id) {
    if (Voice* v = open(id); v && v->state == VoiceState::Paused) v->state = VoiceState::Playing;
}

void SilentBackend::setGain(int id, float gain) {
    if (Voice* v = open(id)) v->gain = gain;
}

const SilentBackend::Voice& SilentBackend::voice(int id) const {
    static const Voice closed{};
    if (id < 0 || static_cast<size_t>(id) >= voices_.size()) return closed;
    return voices_[static_cast<size_t>(id)];
}

int SilentBackend::openVoiceCount() const {
    int n = 0;
    for (const Voice& v : voices_)
        if (v.state != VoiceState::Closed) ++n;
    return n;
}

}  // namespace eng
