// The SDL2_mixer output: one mixer channel per voice, one converted chunk per clip.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/audio/audio_backend.h"
#include "engine/core/log.h"

namespace eng {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkSize = 1024;  // about 23 ms of latency at 44100 Hz
constexpr int kChannelGrowth = 8;
// The loudest the sum of every sounding voice may get, as a share of full scale: what plays at
// once is scaled down together before the mixer adds it up, so the sum never clips.
constexpr float kMixCeiling = 0.9f;

bool g_mixerOpen = false;  // SDL_mixer has one output per process

// SDL_mixer is opened with the first mixer output, not linked: its decoders bring some sixty
// libraries (synthesisers, sound servers, codecs) that a run without sound, a headless one, never
// needs to load before its first frame.
struct MixerApi {
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Pause) Pause = nullptr;
    decltype(&Mix_Resume) Resume = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
};

MixerApi g_mixApi;

const MixerApi& mix() { return g_mixApi; }

// Loads the library and its functions once; false (with why) when it is not installed.
bool loadMixer(std::string& error) {
    static bool loaded = false;
    if (loaded) return true;
#ifdef __EMSCRIPTEN__
    // A web page links everything into one program: the functions are at hand.
    (void)error;
    g_mixApi = MixerApi{&Mix_AllocateChannels, &Mix_HaltChannel, &Mix_FreeChunk, &Mix_CloseAudio, &Mix_Volume,
                        &Mix_Pause,            &Mix_Resume,      &Mix_QuickLoad_RAW, &Mix_PlayChannel,
                        &Mix_OpenAudio,        &Mix_QuerySpec};
    loaded = true;
    return true;
#else
    static const char* const kNames[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so", "libSDL2_mixer-2.0.0.dylib",
                                         "SDL2_mixer.dll"};
    void* lib = nullptr;
    for (const char* name : kNames)
        if ((lib = SDL_LoadObject(name))) break;
    if (!lib) {
        error = std::string("cannot load SDL_mixer: ") + SDL_GetError();
        return false;
    }
    MixerApi api;
    bool complete = true;
    auto bind = [&](auto& fn, const char* name) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_LoadFunction(lib, name));
        complete = complete && fn;
    };
    bind(api.AllocateChannels, "Mix_AllocateChannels");
    bind(api.HaltChannel, "Mix_HaltChannel");
    bind(api.FreeChunk, "Mix_FreeChunk");
    bind(api.CloseAudio, "Mix_CloseAudio");
    bind(api.Volume, "Mix_Volume");
    bind(api.Pause, "Mix_Pause");
    bind(api.Resume, "Mix_Resume");
    bind(api.QuickLoad_RAW, "Mix_QuickLoad_RAW");
    bind(api.PlayChannel, "Mix_PlayChannel");
    bind(api.OpenAudio, "Mix_OpenAudio");
    bind(api.QuerySpec, "Mix_QuerySpec");
    bind(api.Playing, "Mix_Playing");
    if (!complete) {
        error = std::string("SDL_mixer lacks a function: ") + SDL_GetError();
        SDL_UnloadObject(lib);
        return false;
    }
    // Kept loaded for the rest of the run: a library unloaded and loaded again gains nothing.
    g_mixApi = api;
    loaded = true;
    return true;
#endif
}

// Rounded down, so that a scaled sum stays under its ceiling.
int toMixVolume(float gain) {
    const float g = std::clamp(gain, 0.f, 1.f);
    return static_cast<int>(std::floor(g * MIX_MAX_VOLUME));
}

float peakOf(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t v : samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return static_cast<float>(peak) / 32768.f;
}

class MixerBackend final : public AudioBackend {
    struct Voice;

public:
    MixerBackend(int freq, Uint16 format, int channels) : freq_(freq), format_(format), channels_(channels) {
        frameBytes_ = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
        allocated_ = mix().AllocateChannels(-1);
    }

    ~MixerBackend() override {
        mix().HaltChannel(-1);
        for (auto& v : voices_) freeTemp(v);
        for (auto& [id, c] : chunks_) mix().FreeChunk(c.chunk);
        chunks_.clear();
        mix().CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_mixerOpen = false;
    }

    AudioBackendKind kind() const override { return AudioBackendKind::Mixer; }

    int openVoice() override {
        int ch;
        if (!free_.empty()) {
            ch = free_.back();
            free_.pop_back();
        } else {
            ch = static_cast<int>(voices_.size());
            if (ch >= allocated_) {
                allocated_ = mix().AllocateChannels(ch + kChannelGrowth);
                if (ch >= allocated_) return -1;
            }
            voices_.emplace_back();
        }
        Voice& v = voices_[static_cast<size_t>(ch)];
        v.open = true;
        v.sounding = false;
        mix().HaltChannel(ch);
        mix().Volume(ch, 0);
        return ch;
    }

    void closeVoice(int ch) override {
        Voice* v = voice(ch);
        if (!v) return;
        mix().HaltChannel(ch);
        freeTemp(*v);
        v->waiting = Waiting{};
        v->open = false;
        v->sounding = false;
        free_.push_back(ch);
    }

    void prepare(const ClipPtr& clip) override {
        // Preparing never waits for the decoder: a clip still to be decoded is queued, and its
        // first play converts it.
        if (!clip) return;
        if (clip->decoded()) chunkFor(*clip);
        else clip->decodeSoon();
    }

    void play(int ch, const ClipPtr& clip, double fromSeconds, bool loop, float gain) override {
        Voice* v = voice(ch);
        if (!v || !clip) return;
        v->waiting = Waiting{};
        if (!clip->decoded()) {
            // The game's clock runs on: the clip starts once decoded, as far in as the wait was.
            mix().HaltChannel(ch);
            v->sounding = false;
            freeTemp(*v);
            clip->decodeSoon();
            v->waiting = Waiting{clip, fromSeconds, loop, gain, SDL_GetTicks64(), 0.0, false};
            return;
        }
        start(ch, *v, clip, fromSeconds, loop, gain);
    }

    void stop(int ch) override {
        if (Voice* v = voice(ch)) {
            v->waiting = Waiting{};
            mix().HaltChannel(ch);
            v->sounding = false;
        }
    }
    void pause(int ch) override {
        Voice* v = voice(ch);
        if (!v) return;
        if (v->waiting.clip && !v->waiting.paused) {
            v->waiting.waited += static_cast<double>(SDL_GetTicks64() - v->waiting.since) / 1000.0;
            v->waiting.paused = true;
        }
        mix().Pause(ch);
    }
    void resume(int ch) override {
        Voice* v = voice(ch);
        if (!v) return;
        if (v->waiting.clip && v->waiting.paused) {
            v->waiting.since = SDL_GetTicks64();
            v->waiting.paused = false;
        }
        mix().Resume(ch);
    }
    void setGain(int ch, float gain) override {
        Voice* v = voice(ch);
        if (!v) return;
        v->waiting.gain = gain;
        v->gain = gain;
        applyHeadroom();
    }

    // Starts what waited for its clip to decode; gives the headroom of voices that ended back.
    void update() override {
        bool ended = false;
        for (size_t i = 0; i < voices_.size(); ++i) {
            Voice& v = voices_[i];
            if (v.sounding && !mix().Playing(static_cast<int>(i))) {
                v.sounding = false;
                ended = true;
            }
        }
        if (ended) applyHeadroom();
        for (size_t i = 0; i < voices_.size(); ++i) {
            Voice& v = voices_[i];
            if (!v.open || !v.waiting.clip || v.waiting.paused || !v.waiting.clip->decoded()) continue;
            Waiting w = std::move(v.waiting);
            v.waiting = Waiting{};
            double at = w.from + w.waited + static_cast<double>(SDL_GetTicks64() - w.since) / 1000.0;
            const double length = w.clip->lengthSeconds();
            if (w.loop && length > 0.0) at = std::fmod(at, length);
            else if (at >= length) continue;  // it would have ended while it waited
            start(static_cast<int>(i), v, w.clip, at, w.loop, w.gain);
        }
    }

private:
    void start(int ch, Voice& v, const ClipPtr& clip, double fromSeconds, bool loop, float gain) {
        Chunk* c = chunkFor(*clip);
        if (!c) return;
        mix().HaltChannel(ch);
        v.sounding = false;
        freeTemp(v);

        const size_t total = c->pcm.size();
        size_t offset = 0;
        if (fromSeconds > 0.0) {
            const auto frame = static_cast<size_t>(fromSeconds * freq_);
            offset = std::min(frame * frameBytes_, total);
        }
        Mix_Chunk* chunk = c->chunk;
        if (offset > 0 && offset < total) {
            if (loop) {
                // A loop that starts inside the clip: play a rotated copy, which loops seamlessly.
                v.tempPcm.resize(total);
                std::memcpy(v.tempPcm.data(), c->pcm.data() + offset, total - offset);
                std::memcpy(v.tempPcm.data() + (total - offset), c->pcm.data(), offset);
                v.temp = mix().QuickLoad_RAW(v.tempPcm.data(), static_cast<Uint32>(total));
            } else {
                v.temp = mix().QuickLoad_RAW(c->pcm.data() + offset, static_cast<Uint32>(total - offset));
            }
            if (!v.temp) return;
            chunk = v.temp;
        } else if (offset >= total && !loop) {
            return;  // started at its very end: nothing left to hear
        }
        // The others are turned down for the newcomer before it sounds.
        v.gain = gain;
        v.peak = c->peak;
        v.sounding = true;
        applyHeadroom();
        if (mix().PlayChannel(ch, chunk, loop ? -1 : 0) < 0) {
            v.sounding = false;
            noteError("cannot play on a mixer channel");
        }
    }

    // Every sounding voice's channel volume: its gain, scaled by one shared factor so that the
    // sum of their peaks stays under the ceiling.
    void applyHeadroom() {
        float loudest = 0.f;
        for (const Voice& v : voices_)
            if (v.open && v.sounding) loudest += v.peak * std::clamp(v.gain, 0.f, 1.f);
        const float scale = mixHeadroom(loudest);
        for (size_t i = 0; i < voices_.size(); ++i) {
            const Voice& v = voices_[i];
            if (v.open) mix().Volume(static_cast<int>(i), toMixVolume(v.gain * scale));
        }
    }

    // A play asked for while its clip was still to be decoded.
    struct Waiting {
        ClipPtr clip;  // none: nothing waits
        double from = 0.0;
        bool loop = false;
        float gain = 1.f;
        Uint64 since = 0;     // SDL ticks (ms) when the wait began or last resumed
        double waited = 0.0;  // seconds waited before the last pause
        bool paused = false;
    };
    struct Voice {
        bool open = false;
        Waiting waiting;
        Mix_Chunk* temp = nullptr;  // a part or a rotation of a clip, for playing from a position
        std::vector<Uint8> tempPcm;
        float gain = 1.f;       // asked for, before the headroom
        float peak = 0.f;       // of the clip it plays, share of full scale
        bool sounding = false;  // started and not known to have ended
    };
    struct Chunk {
        std::vector<Uint8> pcm;  // the clip in the device format
        Mix_Chunk* chunk = nullptr;
        float peak = 0.f;
    };

    Voice* voice(int ch) {
        if (ch < 0 || static_cast<size_t>(ch) >= voices_.size()) return nullptr;
        Voice& v = voices_[static_cast<size_t>(ch)];
        return v.open ? &v : nullptr;
    }

    static void freeTemp(Voice& v) {
        if (v.temp) mix().FreeChunk(v.temp);  // a quick-loaded chunk does not own its bytes
        v.temp = nullptr;
    }

    Chunk* chunkFor(const AudioClip& clip) {
        if (auto it = chunks_.find(clip.id()); it != chunks_.end()) return it->second.chunk ? &it->second : nullptr;
        Chunk& c = chunks_[clip.id()];  // a failed conversion stays recorded as empty
        if (clip.frames() == 0) return nullptr;
        SDL_AudioCVT cvt;
        const int rc = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.channels()), clip.sampleRate(),
                                         format_, static_cast<Uint8>(channels_), freq_);
        const size_t bytes = clip.samples().size() * sizeof(int16_t);
        if (rc < 0) {
            noteError("cannot convert the sound '" + clip.name() + "'");
            return nullptr;
        }
        c.pcm.resize(rc == 0 ? bytes : bytes * static_cast<size_t>(cvt.len_mult));
        std::memcpy(c.pcm.data(), clip.samples().data(), bytes);
        if (rc > 0) {
            cvt.buf = c.pcm.data();
            cvt.len = static_cast<int>(bytes);
            if (SDL_ConvertAudio(&cvt) != 0) {
                noteError("cannot convert the sound '" + clip.name() + "'");
                c.pcm.clear();
                return nullptr;
            }
            c.pcm.resize(static_cast<size_t>(cvt.len_cvt));
        }
        c.pcm.resize(c.pcm.size() - c.pcm.size() % frameBytes_);
        // Resampling can overshoot the source's peak a little; the ceiling leaves room for it.
        c.peak = peakOf(clip.samples());
        c.chunk = mix().QuickLoad_RAW(c.pcm.data(), static_cast<Uint32>(c.pcm.size()));
        return c.chunk ? &c : nullptr;
    }

    void noteError(const std::string& what) {
        if (errorsLogged_ >= 8) return;  // a broken device must not flood the log
        ++errorsLogged_;
        logLine("audio: " + what + ": " + Mix_GetError());
    }

    int freq_;
    Uint16 format_;
    int channels_;
    size_t frameBytes_ = 4;
    int allocated_ = 0;
    std::vector<Voice> voices_;
    std::vector<int> free_;
    std::unordered_map<uint64_t, Chunk> chunks_;
    int errorsLogged_ = 0;
};

}  // namespace

float mixHeadroom(float sumOfPeaks) {
    if (sumOfPeaks <= kMixCeiling) return 1.f;
    return kMixCeiling / sumOfPeaks;
}

std::unique_ptr<AudioBackend> openMixerBackend(std::string& error) {
    if (g_mixerOpen) {
        error = "the mixer output is already open";
        return nullptr;
    }
    if (!loadMixer(error)) return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("cannot start SDL audio: ") + SDL_GetError();
        return nullptr;
    }
    if (mix().OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
        error = std::string("cannot open the audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (mix().QuerySpec(&freq, &format, &channels) == 0) {
        error = std::string("the audio device gave no format: ") + Mix_GetError();
        mix().CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    g_mixerOpen = true;
    return std::make_unique<MixerBackend>(freq, format, channels);
}

}  // namespace eng
