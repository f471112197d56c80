// Checks the synthesised sound bank as the game will meet it: every clip the game names is a
// well-formed Ogg Vorbis stream of its nominal length, neither clipped nor silent, one-shots start and end in
// silence, loops join without a seam, pours sound for their whole length, and the synthesiser
// writes the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <vorbis/vorbisfile.h>

#include "sound_bank.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSoundDir = QUAFFORA_SOUND_DIR;

constexpr double kFullScale = 32767.0;

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A decoded clip; `error` is empty when the file is sound.
struct Clip {
    std::string error;
    int channels = 0;
    int rate = 0;
    std::vector<int16_t> samples;  // interleaved
    std::vector<double> mono;      // channels averaged, in [-1, 1]

    std::size_t frames() const { return mono.size(); }
    double seconds() const { return static_cast<double>(frames()) / rate; }
};

// Decodes an Ogg Vorbis file with libvorbisfile, as a player's copy of SDL2_mixer would.
Clip decodeOgg(const fs::path& path) {
    Clip c;
    OggVorbis_File vf;
    if (ov_fopen(path.string().c_str(), &vf) != 0) {
        c.error = "not an Ogg Vorbis file";
        return c;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    c.channels = info->channels;
    c.rate = static_cast<int>(info->rate);
    int16_t buffer[4096];
    int section = 0;
    for (;;) {
        const long got = ov_read(&vf, reinterpret_cast<char*>(buffer), sizeof buffer, 0, 2, 1, &section);
        if (got < 0) {
            c.error = "the stream breaks off";
            break;
        }
        if (got == 0) break;
        c.samples.insert(c.samples.end(), buffer, buffer + got / 2);
    }
    if (ov_pcm_total(&vf, -1) != static_cast<ogg_int64_t>(c.samples.size()) / std::max(c.channels, 1))
        c.error = "its headers and its samples disagree on its length";
    ov_clear(&vf);
    const auto ch = static_cast<std::size_t>(std::max(c.channels, 1));
    for (std::size_t f = 0; f < c.samples.size() / ch; ++f) {
        double sum = 0.0;
        for (std::size_t k = 0; k < ch; ++k) sum += c.samples[f * ch + k];
        c.mono.push_back(sum / static_cast<double>(ch) / kFullScale);
    }
    return c;
}

Clip loadClip(std::string_view name) { return decodeOgg(kSoundDir / (std::string(name) + ".ogg")); }

double peakOf(const std::vector<double>& x) {
    double p = 0.0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}

double rmsOf(const std::vector<double>& x, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Second difference at i, taking the clip as a loop: how far sample i+1 leaves the straight line
// through i-1 and i. A seam in value or in slope shows up here.
double bend(const std::vector<double>& x, std::size_t i) {
    const std::size_t n = x.size();
    return x[(i + 1) % n] - 2.0 * x[i % n] + x[(i + n - 1) % n];
}

std::string clipName(const ::testing::TestParamInfo<snd::SoundEntry>& info) { return std::string(info.param.name); }

// ---------------------------------------------------------------------------------------------

TEST(SoundBank, HoldsEveryNameThatIsPlayedAndTheBuildWritesExactlyThose) {
    // Spelt as the players spell them, odd spellings included: a "corrected" name plays nothing.
    for (std::string_view name : {"click", "idle", "coins", "empty_ice", "coctail_empty", "coktail_splash",
                                  "pour_bottle", "pour_can", "pour_carton", "pour_tap", "drink_gulps", "fizz",
                                  "shake_ice"})
        EXPECT_NE(snd::findSound(name), nullptr) << name;
    EXPECT_EQ(snd::findSound("Click"), nullptr);

    std::set<std::string> table;
    for (const snd::SoundEntry& s : snd::kSoundBank) EXPECT_TRUE(table.insert(std::string(s.name)).second) << s.name;
    std::set<std::string> built;
    std::istringstream names(QUAFFORA_SOUND_NAMES);
    for (std::string n; names >> n;) built.insert(n);
    EXPECT_EQ(table, built) << "the build's list of sound files and sound_bank.h disagree";

    std::set<std::string> onDisk;
    for (const fs::directory_entry& e : fs::directory_iterator(kSoundDir))
        if (e.path().extension() == ".ogg") onDisk.insert(e.path().stem().string());
        else ADD_FAILURE() << e.path() << " is not a clip of the bank";  // e.g. a WAV left beside its Ogg file
    EXPECT_EQ(table, onDisk);
}

class SoundClip : public ::testing::TestWithParam<snd::SoundEntry> {};

TEST_P(SoundClip, IsAWellFormedOggVorbisStreamOfItsNominalLength) {
    const snd::SoundEntry& entry = GetParam();
    const Clip w = loadClip(entry.name);
    ASSERT_EQ(w.error, "");
    EXPECT_EQ(w.rate, snd::kSampleRate);
    if (entry.loops)
        EXPECT_EQ(w.frames(), static_cast<std::size_t>(snd::sampleCount(entry)));  // the loop period itself
    else
        EXPECT_NEAR(w.seconds(), entry.seconds, 0.01 * entry.seconds);
}

TEST_P(SoundClip, HasHeadroomAndIsNotSilent) {
    const Clip w = loadClip(GetParam().name);
    ASSERT_EQ(w.error, "");
    ASSERT_GT(w.frames(), 0u);
    int top = 0;
    for (int16_t v : w.samples) top = std::max(top, std::abs(static_cast<int>(v)));
    EXPECT_LT(top, 32767) << "clipped";
    EXPECT_LE(top, std::lround(kFullScale * std::pow(10.0, -0.5 / 20.0))) << "less than 0.5 dB of headroom";
    EXPECT_GE(top, std::lround(kFullScale * 0.1)) << "peak below -20 dBFS";
    EXPECT_GE(rmsOf(w.mono, 0, w.frames()), 0.005) << "RMS below -46 dBFS";
}

TEST_P(SoundClip, OneShotStartsAndEndsInSilenceLoopJoinsWithoutASeam) {
    const snd::SoundEntry& entry = GetParam();
    const Clip w = loadClip(entry.name);
    ASSERT_EQ(w.error, "");
    const std::vector<double>& x = w.mono;
    const std::size_t n = x.size();
    ASSERT_GT(n, 100u);
    const double peak = peakOf(x);
    constexpr double lsb = 1.0 / kFullScale;

    if (!entry.loops) {
        // The first and last quarter millisecond hold nothing that could click.
        const std::size_t edge = static_cast<std::size_t>(snd::kSampleRate / 4000);
        for (std::size_t i = 0; i < edge; ++i) {
            EXPECT_LE(std::fabs(x[i]), 0.02 * peak) << "starts with a step at sample " << i;
            EXPECT_LE(std::fabs(x[n - 1 - i]), 0.02 * peak) << "ends with a step " << i << " samples from the end";
        }
        return;
    }

    // Played in a loop, the last sample is followed by the first: across that join the waveform
    // must not jump, and must bend no more sharply than it does anywhere else in the clip.
    EXPECT_LE(std::fabs(x[0] - x[n - 1]), 0.05 * peak) << "value jumps at the join";
    double sum = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i) sum += bend(x, i) * bend(x, i);
    const double typicalBend = std::sqrt(sum / static_cast<double>(n - 2));
    EXPECT_LE(std::fabs(bend(x, n - 1)), 4.0 * typicalBend + 3.0 * lsb) << "slope breaks before the join";
    EXPECT_LE(std::fabs(bend(x, 0)), 4.0 * typicalBend + 3.0 * lsb) << "slope breaks after the join";
}

INSTANTIATE_TEST_SUITE_P(Bank, SoundClip, ::testing::ValuesIn(snd::kSoundBank), clipName);

TEST(PouringClips, LastAboutTwoAndAHalfSecondsAndSoundThroughout) {
    // The pour fills the glass over the clip's length, so a clip that falls quiet early would
    // leave the glass filling in silence.
    for (std::string_view name : {"pour_bottle", "pour_can", "pour_carton", "pour_tap"}) {
        SCOPED_TRACE(std::string(name));
        const Clip w = loadClip(name);
        ASSERT_EQ(w.error, "");
        EXPECT_GE(w.seconds(), 2.3);
        EXPECT_LE(w.seconds(), 2.7);
        const double peak = peakOf(w.mono);
        const auto window = static_cast<std::size_t>(0.1 * w.rate);
        const auto last = static_cast<std::size_t>((w.seconds() - 0.3) * w.rate);
        // The can first cracks and hisses; its stream starts a little later than the others'.
        const auto first = static_cast<std::size_t>((name == "pour_can" ? 0.35 : 0.15) * w.rate);
        for (std::size_t at = first; at + window <= last; at += window)
            EXPECT_GE(rmsOf(w.mono, at, at + window), 0.03 * peak)
                << "quiet at " << static_cast<double>(at) / w.rate << " s";
    }
}

// This tree's build of the synthesiser, twice: the bank the game uses comes from the asset cache,
// made once by the host-tools build (tools/soundgen/bank.cmake), whose compiler may differ from
// this tree's, so each run is compared with the other, not with the bank.
TEST(Soundgen, WritesTheSameBytesOnEveryRun) {
    const test_support::TempDir scratch("soundgen");
    const fs::path runs[] = {scratch.path() / "first", scratch.path() / "second"};
    for (const fs::path& dir : runs) {
        const std::string cmd = std::string("\"") + QUAFFORA_SOUNDGEN + "\" \"" + dir.string() + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    for (const snd::SoundEntry& s : snd::kSoundBank) {
        const std::string file = std::string(s.name) + ".ogg";
        const std::vector<uint8_t> first = readBytes(runs[0] / file);
        EXPECT_FALSE(first.empty()) << file << " was not written";
        EXPECT_TRUE(first == readBytes(runs[1] / file)) << file << " differs between runs";
    }
}

}  // namespace
