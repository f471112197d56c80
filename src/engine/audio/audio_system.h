// The engine system that owns the audio output and hands its voices to the audio sources.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"

namespace eng {

class AudioSource;

/// Owns one output (the SDL2_mixer device, or the silent one) and gives every AudioSource a voice
/// of its own when the source is created. Where a clip stands (isPlaying, time) is kept by the
/// sources on the game clock, so it is the same for both outputs; the output only sounds it.
/// Sources work without any AudioSystem too: they keep time and play nothing.
class AudioSystem : public EngineSystem {
public:
    /// Opens the wanted output. A mixer that cannot open its device falls back to the silent
    /// output, with one log line saying why.
    explicit AudioSystem(AudioBackendKind wanted = AudioBackendKind::Silent);
    /// Uses a given output (tests).
    explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// The output in use.
    AudioBackend& backend() { return *backend_; }
    AudioBackendKind backendKind() const { return backend_->kind(); }
    /// The silent output, or nullptr when the mixer is in use.
    SilentBackend* silentBackend();
    /// Number of sources that hold a voice of this system.
    size_t sourceCount() const { return sources_.size(); }

    void onLateFrame(Engine& engine, float dt) override;

private:
    friend class AudioSource;
    void add(AudioSource* s);
    void remove(AudioSource* s);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<AudioSource*> sources_;
};

}  // namespace eng
