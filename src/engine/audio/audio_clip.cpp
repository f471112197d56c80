#include "engine/audio/audio_clip.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <system_error>
#include <utility>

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

// ---- Ogg Vorbis

uint32_t le32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
    return v;
}

uint64_t le64(const std::string& b, size_t at) { return le32(b, at) | (static_cast<uint64_t>(le32(b, at + 4)) << 32); }

// What the headers say about a stream, found without decoding any of it.
struct OggShape {
    int channels = 0;
    int rate = 0;
    uint32_t serial = 0;
    uint64_t frames = 0;
};

constexpr size_t kPageHeader = 27;  // "OggS", version, flags, granule, serial, sequence, CRC, segment count

bool isPageAt(const std::string& b, size_t at) {
    return at + kPageHeader <= b.size() && b.compare(at, 4, "OggS") == 0 && b[at + 4] == 0;
}

// The identification header on the first page gives channels and rate; the last page of the
// same stream gives the end's granule position, which for Vorbis is the number of sample frames.
bool readShape(const std::string& b, OggShape& shape, std::string& error) {
    if (!isPageAt(b, 0)) {
        error = "not an Ogg file";
        return false;
    }
    const size_t segments = static_cast<uint8_t>(b[26]);
    const size_t packet = kPageHeader + segments;
    if (packet + 16 > b.size() || b[packet] != 1 || b.compare(packet + 1, 6, "vorbis") != 0 || le32(b, packet + 7) != 0) {
        error = "not a Vorbis stream";
        return false;
    }
    shape.serial = le32(b, 14);
    shape.channels = static_cast<uint8_t>(b[packet + 11]);
    shape.rate = static_cast<int>(le32(b, packet + 12));
    if (shape.channels < 1 || shape.channels > 8 || shape.rate < 1 || shape.rate > 384000) {
        error = "its Vorbis header holds no usable format";
        return false;
    }
    for (size_t at = b.size() >= kPageHeader ? b.size() - kPageHeader : 0;; --at) {
        if (isPageAt(b, at) && le32(b, at + 14) == shape.serial) {
            const uint64_t granule = le64(b, at + 6);
            if (granule != ~uint64_t{0}) {  // a page where no packet ends carries no position
                shape.frames = granule;
                break;
            }
        }
        if (at == 0) {
            error = "no page gives its length";
            return false;
        }
    }
    // A damaged last page may claim any length: nothing longer than ten minutes of 48 kHz
    // stereo is taken for a sound of this game, so a clip's samples stay within 128 MB.
    constexpr uint64_t kMostSamples = 48000ull * 600 * 2;
    if (shape.frames == 0 || shape.frames * static_cast<uint64_t>(shape.channels) > kMostSamples) {
        error = "it gives an unusable length";
        return false;
    }
    return true;
}

// vorbisfile reads the stream from memory through these.
struct MemoryStream {
    const std::string* bytes;
    size_t at = 0;
};

size_t readMemory(void* dst, size_t size, size_t count, void* src) {
    auto* m = static_cast<MemoryStream*>(src);
    const size_t want = size * count;
    const size_t n = std::min(want, m->bytes->size() - m->at);
    std::memcpy(dst, m->bytes->data() + m->at, n);
    m->at += n;
    return size ? n / size : 0;
}

int seekMemory(void* src, ogg_int64_t offset, int whence) {
    auto* m = static_cast<MemoryStream*>(src);
    const auto size = static_cast<ogg_int64_t>(m->bytes->size());
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(m->at) : size;
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > size) return -1;
    m->at = static_cast<size_t>(to);
    return 0;
}

long tellMemory(void* src) { return static_cast<long>(static_cast<MemoryStream*>(src)->at); }

// Decodes the whole stream to exactly frames * channels samples: a stream that ends early or
// breaks off is made up with silence, one that runs long is cut, so the clip is as long as its
// headers said whatever happens here.
std::vector<int16_t> decodeVorbis(const std::string& bytes, int channels, uint64_t frames, std::string& error) {
    const size_t want = static_cast<size_t>(frames) * static_cast<size_t>(channels);
    std::vector<int16_t> out;
    out.reserve(want);
    MemoryStream stream{&bytes};
    OggVorbis_File vf;
    const ov_callbacks io{readMemory, seekMemory, nullptr, tellMemory};
    if (ov_open_callbacks(&stream, &vf, nullptr, 0, io) != 0) {
        error = "the Vorbis stream does not open";
    } else {
        constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
        int16_t buffer[4096];
        int section = 0;
        while (out.size() < want) {
            const long got = ov_read(&vf, reinterpret_cast<char*>(buffer), sizeof buffer, kBigEndian, 2, 1, &section);
            if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
            if (got < 0) {
                error = "the Vorbis stream breaks off after " + std::to_string(out.size() / static_cast<size_t>(channels)) +
                        " frames";
                break;
            }
            if (got == 0) break;
            const vorbis_info* info = ov_info(&vf, section);
            if (!info || info->channels != channels) {
                error = "the stream changes its channels part-way";
                break;
            }
            const size_t n = std::min(static_cast<size_t>(got) / sizeof(int16_t), want - out.size());
            out.insert(out.end(), buffer, buffer + n);
        }
        ov_clear(&vf);
    }
    out.resize(want, 0);
    return out;
}

}  // namespace

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(samples.size() / static_cast<size_t>(channels)),
      samples_(std::move(samples)),
      id_(g_nextClipId.fetch_add(1)) {}

struct AudioClip::Encoded {
    std::string bytes;
    int channels = 0;
    uint64_t frames = 0;
};

AudioClip::AudioClip(std::string name, int sampleRate, int channels, size_t frames, std::shared_ptr<const Encoded> encoded)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      frames_(frames),
      encoded_(std::move(encoded)),
      id_(g_nextClipId.fetch_add(1)) {}

AudioClip::Decoded AudioClip::decode(const Encoded& e) {
    Decoded d;
    try {
        d.samples = decodeVorbis(e.bytes, e.channels, e.frames, d.error);
    } catch (const std::bad_alloc&) {
        d.samples.clear();
        d.error = "no memory to decode it";
    }
    if (d.samples.size() != static_cast<size_t>(e.frames) * static_cast<size_t>(e.channels)) {
        // Whatever went wrong, the clip keeps its length: silence where nothing decoded.
        try {
            d.samples.assign(static_cast<size_t>(e.frames) * static_cast<size_t>(e.channels), 0);
        } catch (const std::bad_alloc&) {
            d.samples.clear();
        }
    }
    return d;
}

namespace {

// Decodes run one after another: each waits for the one asked before it, so however many clips
// a scene prepares, one core decodes.
std::mutex g_decodeOrderMutex;
std::shared_future<void> g_lastDecode;

}  // namespace

void AudioClip::take(Decoded d) const {
    samples_ = std::move(d.samples);
    encoded_.reset();
    if (!d.error.empty()) logLine("audio: the sound '" + name_ + "' is damaged (" + d.error + "); it plays what decoded");
}

const std::vector<int16_t>& AudioClip::samples() const {
    std::lock_guard<std::mutex> lock(decodeMutex_);
    if (decoding_.valid()) take(decoding_.get());
    else if (encoded_) take(decode(*encoded_));
    return samples_;
}

void AudioClip::decodeSoon() const {
    std::lock_guard<std::mutex> lock(decodeMutex_);
    if (!encoded_ || decoding_.valid()) return;
    std::lock_guard<std::mutex> order(g_decodeOrderMutex);
    auto ready = std::make_shared<std::promise<void>>();
    std::shared_future<void> before = std::exchange(g_lastDecode, ready->get_future().share());
    try {
        decoding_ = std::async(std::launch::async, [encoded = encoded_, before, ready] {
            if (before.valid()) before.wait();
            Decoded d = decode(*encoded);
            ready->set_value();
            return d;
        });
    } catch (const std::system_error&) {
        ready->set_value();  // no thread to be had: samples() decodes when it is asked
    }
}

bool AudioClip::decoded() const {
    std::lock_guard<std::mutex> lock(decodeMutex_);
    if (decoding_.valid()) return decoding_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    return !encoded_;
}

ClipPtr AudioClip::loadOgg(const std::string& path, std::string name) {
    std::ifstream in(path, std::ios::binary);
    auto encoded = std::make_shared<Encoded>();
    std::string error;
    OggShape shape;
    if (in) encoded->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) error = "cannot read the file";
    else readShape(encoded->bytes, shape, error);
    if (!error.empty()) {
        logLine("audio: cannot load the sound '" + name + "' from " + path + ": " + error);
        return nullptr;
    }
    encoded->channels = shape.channels;
    encoded->frames = shape.frames;
    return ClipPtr(new AudioClip(std::move(name), shape.rate, shape.channels, static_cast<size_t>(shape.frames),
                                 std::move(encoded)));
}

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
    std::string path = assetPath("sounds/" + name + ".ogg");
    std::error_code ec;
    const bool ogg = std::filesystem::exists(path, ec);
    if (!ogg) path = assetPath("sounds/" + name + ".wav");
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    if (missing_.count(path)) return nullptr;
    // Each logs its own failure, once thanks to missing_.
    ClipPtr clip = ogg ? AudioClip::loadOgg(path, name) : AudioClip::loadWav(path, name);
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
