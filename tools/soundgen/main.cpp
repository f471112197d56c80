// soundgen: synthesises the game's sound bank into a folder of Ogg Vorbis files.
//   soundgen OUT_DIR           writes every clip of the bank
//   soundgen OUT_DIR NAME...   writes only the named clips
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "dsp.h"
#include "sound_bank.h"
#include "voices.h"
#include "ogg_file.h"

namespace {

// Vorbis VBR quality (oggenc's -q 5): about 85 kbit/s for these mono clips.
constexpr float kOggQuality = 0.5f;

bool render(const snd::SoundEntry& entry, const std::filesystem::path& dir) {
    const sg::Voice* voice = sg::findVoice(entry.name);
    if (voice == nullptr) {
        std::fprintf(stderr, "soundgen: no recipe for \"%.*s\"\n", static_cast<int>(entry.name.size()), entry.name.data());
        return false;
    }
    const auto n = static_cast<std::size_t>(snd::sampleCount(entry));
    sg::Rng rng(entry.name);
    sg::Signal s = voice->make(n, rng);
    if (s.size() != n) {
        std::fprintf(stderr, "soundgen: \"%.*s\" came out %zu samples long, not %zu\n", static_cast<int>(entry.name.size()),
                     entry.name.data(), s.size(), n);
        return false;
    }
    if (entry.loops) {
        sg::removeMean(s);  // a loop keeps its ends: any fade would be heard once per turn
    } else {
        sg::removeDc(s);
        sg::fadeEnds(s, 0.001, 0.004);  // the DC filter may have lifted the very ends off zero
    }
    sg::normalise(s, voice->peakDb);
    const std::filesystem::path file = dir / (std::string(entry.name) + ".ogg");
    if (!sg::writeOgg(file, s, kOggQuality)) {
        std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: soundgen OUT_DIR [NAME...]\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", dir.string().c_str(), ec.message().c_str());
        return 1;
    }

    std::vector<const snd::SoundEntry*> wanted;
    if (argc == 2) {
        for (const snd::SoundEntry& s : snd::kSoundBank) wanted.push_back(&s);
    } else {
        for (int i = 2; i < argc; ++i) {
            const snd::SoundEntry* s = snd::findSound(argv[i]);
            if (s == nullptr) {
                std::fprintf(stderr, "soundgen: \"%s\" is not in the sound bank\n", argv[i]);
                return 2;
            }
            wanted.push_back(s);
        }
    }

    bool ok = true;
    for (const snd::SoundEntry* s : wanted) {
        ok = render(*s, dir) && ok;
        // The bank was once written as WAV: a leftover beside the Ogg file would be stored twice.
        std::filesystem::remove(dir / (std::string(s->name) + ".wav"), ec);
    }
    return ok ? 0 : 1;
}
