#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <atomic>
#include <cstring>

#include "engine/core/assets.h"
#include "engine/core/log.h"

namespace eng {
namespace {

std::atomic<uint64_t> g_nextClipId{1};

// Converts decoded audio of any format SDL reads to signed 16-bit at the same rate and channels.
bool toS16(const SDL_AudioSpec& wav, const Uint8* data, Uint32 len, std::vector<int16_t>& out,
           std::string& error) {
    SDL_AudioCVT cvt;
    const int rc = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, wav.channels,
                                     wav.freq);
    if (rc < 0) {
        error = SDL_GetError();
        return false;
    }
    if (rc == 0) {
        out.resize(len / sizeof(int16_t));
        std::memcpy(out.data(), data, out.size() * sizeof(int16_t));
        return true;
    }
    std::vector<Uint8> buf(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
    std::memcpy(buf.data(), data, len);
    cvt.buf = buf.data();
    cvt.len = static_cast<int>(len);
    if (SDL_ConvertAudio(&cvt) != 0) {
        error = SDL_GetError();
        return false;
    }
    out.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(int16_t));
    std::memcpy(out.data(), buf.data(), out.size() * sizeof(int16_t));
    return true;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)),
      id_(g_nextClipId.fetch_add(1)) {}

ClipPtr AudioClip::fromSamples(std::string name, int sampleRate, int channels, std::vector<int16_t> samples) {
    if (sampleRate <= 0 || channels <= 0 || samples.size() % static_cast<size_t>(channels) != 0) return nullptr;
    return ClipPtr(new AudioClip(std::move(name), sampleRate, channels, std::move(samples)));
}

ClipPtr AudioClip::loadWav(const std::string& path, std::string name) {
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 len = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &data, &len)) {
        logLine("audio: cannot load the sound '" + name + "' from " + path + ": " + SDL_GetError());
        return nullptr;
    }
    std::vector<int16_t> samples;
    std::string error;
    const bool ok = toS16(wav, data, len, samples, error);
    SDL_FreeWAV(data);
    if (!ok) {
        logLine("audio: cannot decode the sound '" + name + "' in " + path + ": " + error);
        return nullptr;
    }
    // A truncated file may end inside a frame; keep only whole frames.
    samples.resize(samples.size() - samples.size() % wav.channels);
    return fromSamples(std::move(name), wav.freq, wav.channels, std::move(samples));
}

ClipPtr AudioClipLibrary::get(const std::string& name) {
    const std::string path = assetPath("sounds/" + name + ".wav");
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    if (missing_.count(path)) return nullptr;
    ClipPtr clip = AudioClip::loadWav(path, name);  // logs its own failure, once thanks to missing_
    if (!clip) {
        missing_.insert(path);
        return nullptr;
    }
    cache_.emplace(path, clip);
    return clip;
}

void AudioClipLibrary::clear() {
    cache_.clear();
    missing_.clear();
}

}  // namespace eng
