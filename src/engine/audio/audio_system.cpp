/*
 * Chooses one audio output at construction, with the silent one standing in when no other is
 * available, so the other methods use backend_ without a null check. The list of sources holds
 * plain pointers that it does not own. The output is updated once in each late frame.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"

namespace eng {

AudioSystem::AudioSystem(AudioBackendKind wanted) {
    if (wanted == AudioBackendKind::Mixer) {
        std::string error;
        backend_ = openMixerBackend(error);
        if (!backend_) logLine("audio: " + error + "; sounds stay silent");
    }
    if (!backend_) backend_ = std::make_unique<SilentBackend>();
}

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {
    if (!backend_) backend_ = std::make_unique<SilentBackend>();
}

AudioSystem::~AudioSystem() {
    // Sources that outlive the system keep their time and stop sounding.
    std::vector<AudioSource*> left;
    // The list is emptied before the loop, so a remove() made while a source detaches cannot
    // disturb the iteration.
    left.swap(sources_);
    for (AudioSource* s : left) s->detach();
}

SilentBackend* AudioSystem::silentBackend() {
    return backend_->kind() == AudioBackendKind::Silent ? static_cast<SilentBackend*>(backend_.get()) : nullptr;
}

void AudioSystem::onLateFrame(Engine&, float) { backend_->update(); }

void AudioSystem::add(AudioSource* s) {
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::remove(AudioSource* s) { sources_.erase(std::remove(sources_.begin(), sources_.end(), s), sources_.end()); }

}  // namespace eng
