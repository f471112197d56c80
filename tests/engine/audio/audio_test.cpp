// Audio sources on the game clock (end, loop, pause, stop, one-shots, mute, lifetime), the clip
// loader, and the SDL2_mixer output writing real samples through SDL's disk driver.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/assets.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/audio/wav_writer.h"
#include "sound_bank.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using eng::AudioSource;
using eng::SilentBackend;

namespace {

// A clip of exactly `seconds` at 1000 frames a second: a quiet square wave.
eng::ClipPtr clipOf(const std::string& name, double seconds) {
    const auto frames = static_cast<size_t>(std::lround(seconds * 1000));
    std::vector<int16_t> s(frames);
    for (size_t i = 0; i < frames; ++i) s[i] = (i / 10) % 2 ? 8000 : -8000;
    return eng::AudioClip::fromSamples(name, 1000, 1, std::move(s));
}

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override { eng::clearLog(); }

    AudioSource* newSource(eng::ClipPtr clip, bool loop = false) {
        auto* s = engine.createObject("speaker")->addComponent<AudioSource>();
        s->setClip(std::move(clip));
        s->setLoop(loop);
        return s;
    }
    // Runs frames of 10 ms until the game clock has advanced by `seconds`.
    void run(double seconds) {
        const double until = engine.time().time + seconds - 1e-6;
        while (engine.time().time < until) engine.step(0.01f);
    }
    const SilentBackend::Voice& voiceOf(int id) { return audio.silentBackend()->voice(id); }

    eng::Engine engine;
    eng::AudioSystem& audio = engine.addSystem<eng::AudioSystem>();
};

TEST_F(AudioSourceTest, AClipEndsExactlyWhenItsLengthHasPassedOnTheGameClock) {
    run(0.37);  // start off a whole second, so the clip's own start time matters
    AudioSource* s = newSource(clipOf("pour", 2.5));
    s->play();
    const double t0 = engine.time().time;
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);

    run(2.49);
    EXPECT_TRUE(s->isPlaying()) << "at t+2.49";
    EXPECT_NEAR(s->time(), engine.time().time - t0, 1e-5);
    run(0.02);
    EXPECT_FALSE(s->isPlaying()) << "at t+2.51";
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    EXPECT_FALSE(s->isPaused());

    // An ended clip plays again from its beginning.
    s->play();
    run(1.0);
    EXPECT_NEAR(s->time(), 1.0, 1e-5);
}

TEST_F(AudioSourceTest, StartedInsideAFrameItEndsByThatFramesClock) {
    struct Starter : eng::Component {
        AudioSource* src = nullptr;
        double startedAt = -1;
        void onFrame() override {
            if (startedAt < 0 && engine().time().time >= 0.5) {
                src->play();
                startedAt = engine().time().time;
            }
        }
    };
    AudioSource* s = newSource(clipOf("click", 0.06));
    auto* starter = s->object().addComponent<Starter>();
    starter->src = s;
    double lastPlaying = -1, firstEnded = -1;
    for (int i = 0; i < 200; ++i) {
        engine.step(1.f / 60.f);
        if (starter->startedAt < 0) continue;
        const double elapsed = engine.time().time - starter->startedAt;  // the next frame's clock
        if (s->isPlaying()) lastPlaying = elapsed;
        else if (firstEnded < 0) firstEnded = elapsed;
    }
    EXPECT_LT(lastPlaying, 0.06);
    EXPECT_GE(firstEnded, 0.06);
    EXPECT_LT(firstEnded, 0.06 + 1.0 / 60.0);
}

TEST_F(AudioSourceTest, ALoopNeverEndsAndItsTimeStaysWithinOneCycle) {
    AudioSource* s = newSource(clipOf("gulps", 2.5), true);
    s->play();
    run(7.3);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 2.3, 1e-4);
    EXPECT_TRUE(voiceOf(s->voice()).loop);

    // Turning the loop off lets the current cycle finish and no more.
    s->setLoop(false);
    run(0.19);
    EXPECT_TRUE(s->isPlaying());
    run(0.02);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayOrUnPauseResumeIt) {
    AudioSource* s = newSource(clipOf("pour", 2.5));
    s->play();
    run(1.0);
    s->pause();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(s->isPaused());
    run(5.0);
    EXPECT_NEAR(s->time(), 1.0, 1e-5);
    EXPECT_EQ(voiceOf(s->voice()).state, SilentBackend::VoiceState::Paused);

    s->unPause();
    EXPECT_TRUE(s->isPlaying());
    run(1.49);
    EXPECT_TRUE(s->isPlaying());
    run(0.02);
    EXPECT_FALSE(s->isPlaying());

    // play() on a paused loop resumes it where it stood rather than restarting it.
    AudioSource* loop = newSource(clipOf("gulps", 2.0), true);
    loop->play();
    run(0.7);
    loop->pause();
    run(3.0);
    const uint32_t starts = voiceOf(loop->voice()).starts;
    loop->play();
    EXPECT_NEAR(loop->time(), 0.7, 1e-5);
    EXPECT_EQ(voiceOf(loop->voice()).starts, starts) << "resumed, not started again";
    EXPECT_EQ(voiceOf(loop->voice()).state, SilentBackend::VoiceState::Playing);

    // unPause() without a pause does nothing.
    AudioSource* idle = newSource(clipOf("idle", 1.0));
    idle->unPause();
    EXPECT_FALSE(idle->isPlaying());
}

TEST_F(AudioSourceTest, StopRewindsAndPlayRestartsAPlayingClipFromItsBeginning) {
    AudioSource* s = newSource(clipOf("click", 1.0));
    s->play();
    run(0.6);
    s->play();
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    run(0.6);
    EXPECT_TRUE(s->isPlaying()) << "the restart runs the whole length again";
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.f);
    EXPECT_EQ(voiceOf(s->voice()).state, SilentBackend::VoiceState::Idle);
}

TEST_F(AudioSourceTest, SeekingMovesThePositionAndTheEnd) {
    AudioSource* s = newSource(clipOf("pour", 2.5));
    s->play();
    s->setTime(0.f);  // "play, then rewind" costs nothing
    EXPECT_EQ(voiceOf(s->voice()).starts, 1u);
    run(0.5);
    s->setTime(2.0f);
    EXPECT_DOUBLE_EQ(voiceOf(s->voice()).from, 2.0);
    run(0.49);
    EXPECT_TRUE(s->isPlaying());
    run(0.02);
    EXPECT_FALSE(s->isPlaying());

    // A seek while paused is where the clip resumes; one while stopped is where play() starts.
    s->play();
    s->pause();
    s->setTime(1.5f);
    s->unPause();
    EXPECT_DOUBLE_EQ(voiceOf(s->voice()).from, 1.5);
    s->stop();
    s->setTime(9.f);  // clamped into the clip: ends at once
    EXPECT_FLOAT_EQ(s->time(), 2.5f);
    s->play();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioSourceTest, AOneShotPlaysOverTheClipWithoutInterruptingIt) {
    AudioSource* s = newSource(clipOf("pour", 2.5));
    s->play();
    run(0.5);
    s->playOneShot(clipOf("plop", 0.3));
    s->playOneShot(clipOf("plop2", 1.0));
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5, 1e-5);
    EXPECT_EQ(voiceOf(s->voice()).starts, 1u) << "the clip's voice was not restarted";
    EXPECT_EQ(s->oneShotsPlaying(), 2);
    run(0.31);
    EXPECT_EQ(s->oneShotsPlaying(), 1);
    run(0.7);
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    EXPECT_TRUE(s->isPlaying());

    // A one-shot on a source that plays nothing does not make it playing; stop() ends both.
    AudioSource* quiet = newSource(clipOf("pour", 2.5));
    quiet->playOneShot(clipOf("plop", 0.3));
    EXPECT_FALSE(quiet->isPlaying());
    EXPECT_EQ(quiet->oneShotsPlaying(), 1);
    s->playOneShot(clipOf("plop", 0.3));
    s->stop();
    EXPECT_EQ(s->oneShotsPlaying(), 0);

    // Many one-shots at once reuse a bounded set of voices.
    const int before = audio.silentBackend()->openVoiceCount();
    for (int i = 0; i < 50; ++i) s->playOneShot(clipOf("plop", 0.3));
    EXPECT_LE(audio.silentBackend()->openVoiceCount() - before, 8);
    EXPECT_EQ(s->oneShotsPlaying(), 8);
}

TEST_F(AudioSourceTest, MuteSilencesTheOutputButNotThePlayback) {
    AudioSource* s = newSource(clipOf("pour", 2.5));
    s->setVolume(0.5f);
    s->play();
    s->playOneShot(clipOf("plop", 1.0), 0.5f);
    s->setMute(true);
    EXPECT_FLOAT_EQ(voiceOf(s->voice()).gain, 0.f);
    run(1.0);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 1.0, 1e-5);
    // A clip started while muted starts silent.
    s->play();
    EXPECT_FLOAT_EQ(voiceOf(s->voice()).gain, 0.f);
    s->setMute(false);
    EXPECT_FLOAT_EQ(voiceOf(s->voice()).gain, 0.5f);
    // The one-shot's voice follows too (the only other voice that is playing).
    int oneShotVoices = 0;
    for (int v = 0; v < 16; ++v)
        if (v != s->voice() && voiceOf(v).state == SilentBackend::VoiceState::Playing) {
            EXPECT_FLOAT_EQ(voiceOf(v).gain, 0.25f);
            ++oneShotVoices;
        }
    EXPECT_EQ(oneShotVoices, 1);
}

TEST_F(AudioSourceTest, DisablingStopsItAndDestroyingGivesItsVoicesBack) {
    AudioSource* s = newSource(clipOf("idle", 8.0), true);
    s->play();
    s->playOneShot(clipOf("plop", 1.0));
    s->object().setActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotsPlaying(), 0);
    s->play();  // an inactive object cannot play; this logs once
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(eng::logContains("cannot play a disabled audio source on speaker"));
    s->object().setActive(true);
    EXPECT_FALSE(s->isPlaying()) << "re-enabling does not resume it";

    // A source that plays when enabled, built before its fields are set.
    eng::SceneObject* o = nullptr;
    {
        eng::Engine::BuildScope scope(engine);
        o = engine.createObject("auto");
        auto* a = o->addComponent<AudioSource>();
        a->setClip(clipOf("idle", 8.0));
        a->setPlayOnAwake(true);
    }
    EXPECT_TRUE(o->getComponent<AudioSource>()->isPlaying());

    const int open = audio.silentBackend()->openVoiceCount();
    EXPECT_EQ(audio.sourceCount(), 2u);
    engine.destroy(&s->object());
    engine.step(0.01f);
    EXPECT_EQ(audio.sourceCount(), 1u);
    EXPECT_EQ(audio.silentBackend()->openVoiceCount(), open - 2) << "the clip's and the one-shot's voice";
}

TEST(AudioSourceWithoutSystem, KeepsTimeAndPlaysNothing) {
    eng::Engine engine;
    auto* s = engine.createObject("speaker")->addComponent<AudioSource>();
    s->setClip(clipOf("pour", 1.0));
    s->play();
    EXPECT_EQ(s->voice(), -1);
    for (int i = 0; i < 50; ++i) engine.step(0.01f);
    EXPECT_NEAR(s->time(), 0.5, 1e-5);
    // Without a clip nothing plays and nothing breaks.
    auto* empty = engine.createObject("empty")->addComponent<AudioSource>();
    empty->play();
    empty->playOneShot(nullptr);
    empty->setTime(1.f);
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_FLOAT_EQ(empty->time(), 0.f);
}

// ---------------------------------------------------------------- clips

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = test_support::makeTempDir("audio");
        fs::create_directories(dir / "sounds");
        eng::setAssetRoot(dir.string());
        eng::clearLog();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
    eng::AudioClipLibrary library;
};

TEST_F(ClipTest, LengthAndSamplesComeFromTheFile) {
    struct Case {
        int rate, channels, bits;
        uint32_t frames;
        double seconds;
    };
    const Case cases[] = {
        {44100, 1, 16, 110250, 2.5},  // the bank's own format
        {22050, 2, 8, 22050, 1.0},    // converted to 16-bit, rate and channels kept
        {48000, 2, 16, 2880, 0.06},
    };
    for (const Case& c : cases) {
        const std::string path = (dir / "sounds" / "tone.wav").string();
        ASSERT_TRUE(testwav::write(path, c.rate, c.channels, c.bits, c.frames,
                                   [](uint32_t i, int ch) { return ch == 0 ? (i % 2 ? 1.0 : -1.0) : 0.0; }));
        eng::ClipPtr clip = eng::AudioClip::loadWav(path, "tone");
        ASSERT_TRUE(clip) << c.rate << "/" << c.bits;
        EXPECT_EQ(clip->name(), "tone");
        EXPECT_EQ(clip->sampleRate(), c.rate);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frames(), c.frames);
        EXPECT_NEAR(clip->length(), c.seconds, 1e-6);
        EXPECT_GT(clip->samples()[1 * c.channels], 30000) << "full scale stays full scale";
        EXPECT_LT(clip->samples()[0], -30000);
    }
}

TEST_F(ClipTest, TheLibraryLoadsByNameOnceAndAMissingFileLogsOnce) {
    ASSERT_TRUE(testwav::write((dir / "sounds" / "beep.wav").string(), 44100, 1, 16, 4410,
                               [](uint32_t, int) { return 0.5; }));
    auto& lib = library;
    eng::ClipPtr a = lib.get("beep");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name(), "beep");
    EXPECT_EQ(lib.get("beep"), a) << "cached";
    EXPECT_NEAR(lib.get("beep")->length(), 0.1, 1e-6);

    EXPECT_EQ(lib.get("nothing"), nullptr);
    EXPECT_EQ(lib.get("nothing"), nullptr);
    int lines = 0;
    for (const auto& l : eng::logHistory())
        if (l.find("nothing") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);

    // A file that is not a WAV is as good as missing.
    std::ofstream(dir / "sounds" / "junk.wav") << "RIFF, but not really";
    EXPECT_FALSE(lib.has("junk"));
    EXPECT_TRUE(eng::logContains("cannot load the sound 'junk'"));
}

TEST(SoundBank, EveryBuiltClipLoadsWithItsLength) {
    eng::setAssetRoot(QUAFFORA_TEST_BINARY_DIR "/assets");
    eng::AudioClipLibrary lib;
    for (const snd::SoundEntry& s : snd::kSoundBank) {
        eng::ClipPtr clip = lib.get(std::string(s.name));
        ASSERT_TRUE(clip) << s.name;
        EXPECT_EQ(clip->name(), s.name);
        // The pour's fill rate is 0.8 over this length: it must be the clip's own, to the sample.
        EXPECT_DOUBLE_EQ(clip->lengthSeconds(), static_cast<double>(snd::sampleCount(s)) / snd::kSampleRate) << s.name;
    }
}

// Ogg files as found on a player's disk: whole, cut short, damaged inside, or not Ogg at all.
// Whatever loads keeps the length it was loaded with, and its samples fill exactly that length.
TEST_F(ClipTest, OggClipsKeepTheirLengthWhateverTheirBytesHold) {
    const fs::path bank = fs::path(QUAFFORA_TEST_BINARY_DIR) / "assets" / "sounds" / "pour_tap.ogg";
    std::string whole;
    {
        std::ifstream in(bank, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(whole.size(), 8000u);
    const snd::SoundEntry* entry = snd::findSound("pour_tap");
    ASSERT_NE(entry, nullptr);
    const auto fullFrames = static_cast<size_t>(snd::sampleCount(*entry));

    size_t firstPage = 27 + static_cast<uint8_t>(whole[26]);
    for (size_t i = 0; i < static_cast<uint8_t>(whole[26]); ++i) firstPage += static_cast<uint8_t>(whole[27 + i]);
    std::string hole = whole;
    for (size_t i = whole.size() / 2; i < whole.size() / 2 + 600; ++i) hole[i] = static_cast<char>(hole[i] ^ 0x5a);
    std::string endless = whole;  // the last page claims 2^40 frames, days of sound
    const size_t lastPage = whole.rfind("OggS");
    for (int i = 0; i < 8; ++i) endless[lastPage + 6 + static_cast<size_t>(i)] = static_cast<char>(i == 5 ? 1 : 0);
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        size_t frames;  // 0: shorter than the whole clip, and not empty
    };
    const Case cases[] = {
        {"whole", whole, true, fullFrames},
        {"damaged inside", hole, true, fullFrames},
        {"cut in half", whole.substr(0, whole.size() / 2), true, 0},
        {"its first page alone", whole.substr(0, firstPage), false, 0},
        {"a last page claiming days", endless, false, 0},
        {"a WAV named .ogg", "RIFF....WAVEfmt ", false, 0},
        {"empty", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / "sounds" / "clip.ogg").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        eng::clearLog();
        eng::ClipPtr clip = eng::AudioClip::loadOgg(path, "clip");
        if (!c.loads) {
            EXPECT_EQ(clip, nullptr);
            EXPECT_TRUE(eng::logContains("cannot load the sound 'clip'"));
            continue;
        }
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->sampleRate(), snd::kSampleRate);
        EXPECT_EQ(clip->channels(), 1);
        if (c.frames) EXPECT_EQ(clip->frames(), c.frames);
        else EXPECT_TRUE(clip->frames() > 0 && clip->frames() < fullFrames) << clip->frames();
        EXPECT_FALSE(clip->decoded()) << "loading decodes nothing: what only needs the length never waits";
        // The same file decoded on the worker and right here: the same samples.
        eng::ClipPtr queued = eng::AudioClip::loadOgg(path, "clip");
        ASSERT_TRUE(queued);
        queued->decodeSoon();
        const size_t framesBefore = clip->frames();
        EXPECT_EQ(clip->samples().size(), framesBefore) << "decoding never changes the length";
        EXPECT_TRUE(clip->decoded());
        EXPECT_EQ(queued->samples(), clip->samples());
        int loud = 0;
        for (size_t i = 0; i < clip->samples().size() / 4; ++i) loud = std::max(loud, std::abs(int{clip->samples()[i]}));
        EXPECT_GT(loud, 3000) << "the first quarter decodes to sound";
    }
}

TEST_F(ClipTest, TheLibraryTakesTheOggFileOverAWavOfTheSameName) {
    ASSERT_TRUE(testwav::write((dir / "sounds" / "click.wav").string(), 44100, 1, 16, 10, [](uint32_t, int) { return 0.5; }));
    fs::copy_file(fs::path(QUAFFORA_TEST_BINARY_DIR) / "assets" / "sounds" / "click.ogg", dir / "sounds" / "click.ogg");
    eng::ClipPtr clip = library.get("click");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frames(), static_cast<size_t>(snd::sampleCount(*snd::findSound("click"))));
    fs::remove(dir / "sounds" / "click.ogg");
    library.clear();
    ASSERT_TRUE(library.get("click"));
    EXPECT_EQ(library.get("click")->frames(), 10u) << "without an Ogg file the WAV plays";
}

// ---------------------------------------------------------------- the mixer output

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool hasSound(const std::string& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        if (std::abs(v) > 1000) return true;
    }
    return false;
}

TEST(MixerBackend, WritesWhatItPlaysThroughTheDiskDriver) {
    const fs::path dir = test_support::makeTempDir("mixer");
    const fs::path out = dir / "mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    eng::clearLog();
    bool heard = false;
    {
        eng::Engine engine;
        auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioBackendKind::Mixer);
        ASSERT_EQ(audio.backendKind(), eng::AudioBackendKind::Mixer) << (eng::logHistory().empty() ? "" : eng::logHistory().back());

        // A second mixer in the same process cannot open and stays silent.
        eng::AudioSystem second(eng::AudioBackendKind::Mixer);
        EXPECT_EQ(second.backendKind(), eng::AudioBackendKind::Silent);
        EXPECT_TRUE(eng::logContains("already open"));

        auto* s = engine.createObject("speaker")->addComponent<AudioSource>();
        s->setClip(clipOf("buzz", 3.0));
        s->setLoop(true);
        s->play();
        // The disk driver writes in real time; wait (boundedly) until the clip shows up in the file.
        for (int i = 0; i < 250 && !heard; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            heard = hasSound(readAll(out));
        }
        // Seeking a loop and muting go through the same channel without trouble.
        s->setTime(1.25f);
        s->setMute(true);
        s->playOneShot(clipOf("plop", 0.2));

        // A bank clip played before anything decoded it: the play does not wait for the
        // decoder, and the clip is heard once it is decoded, while the frames run on.
        s->stop();
        const size_t before = readAll(out).size();
        eng::ClipPtr pour = eng::AudioClip::loadOgg(QUAFFORA_TEST_BINARY_DIR "/assets/sounds/pour_tap.ogg", "pour_tap");
        ASSERT_TRUE(pour);
        ASSERT_FALSE(pour->decoded());
        auto* p = engine.createObject("pourer")->addComponent<AudioSource>();
        p->setClip(pour);
        p->play();
        bool pourHeard = false;
        for (int i = 0; i < 250 && !pourHeard; ++i) {
            engine.step(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            const std::string bytes = readAll(out);
            pourHeard = bytes.size() > before && hasSound(bytes.substr(before));
        }
        EXPECT_TRUE(pourHeard) << "the Ogg clip was never mixed";
    }
    EXPECT_TRUE(heard) << "nothing but silence was mixed";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The loudest the game gets: the music with a gulp, a pour, a shake, a fizz and a slosh at full gain, all
// at once. The sum of their peaks is three times full scale; what the device is given never
// reaches it, and it is still heard (turned down together, not silenced).
TEST(MixerBackend, TheLoudestMixNeverReachesFullScale) {
    EXPECT_EQ(eng::mixHeadroom(0.5f), 1.f);
    EXPECT_NEAR(eng::mixHeadroom(3.6f), 0.25f, 1e-6);

    const fs::path dir = test_support::makeTempDir("mixer_loud");
    const fs::path out = dir / "mixed.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    eng::clearLog();
    int atFullScale = 0, loudest = 0;
    size_t mixedSamples = 0;
    {
        eng::Engine engine;
        auto& audio = engine.addSystem<eng::AudioSystem>(eng::AudioBackendKind::Mixer);
        ASSERT_EQ(audio.backendKind(), eng::AudioBackendKind::Mixer);
        for (const char* name : {"idle", "drink_gulps", "pour_tap", "shake_ice", "fizz", "slosh"}) {
            eng::ClipPtr clip = eng::AudioClip::loadOgg(
                std::string(QUAFFORA_TEST_BINARY_DIR "/assets/sounds/") + name + ".ogg", name);
            ASSERT_TRUE(clip) << name;
            ASSERT_FALSE(clip->samples().empty()) << name;  // decoded now, so all start together
            auto* s = engine.createObject(name)->addComponent<AudioSource>();
            s->setClip(clip);
            s->setLoop(true);
            s->play();
        }
        // About 1.5 s of the mix, written by the disk driver in real time.
        const size_t wanted = 44100 * 4 * 3 / 2;
        for (int i = 0; i < 400 && readAll(out).size() < wanted; ++i) {
            engine.step(0.02f);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::string bytes = readAll(out);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const int v = static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
            atFullScale += v >= 32767 || v <= -32768;
            loudest = std::max(loudest, std::abs(v));
        }
        mixedSamples = bytes.size() / 2;
    }
    EXPECT_GE(mixedSamples, 44100u * 2) << "the disk driver wrote less than a second";
    EXPECT_EQ(atFullScale, 0) << "of " << mixedSamples << " samples";
    // Scaled by the sum of the peaks, which seldom meet: the mix peaks near 0.4 of full scale.
    EXPECT_GT(loudest, 32768 / 4) << "the mix was turned down far more than it needed";
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(MixerBackend, FallsBackToSilentWhenTheDeviceCannotOpen) {
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    eng::clearLog();
    eng::AudioSystem audio(eng::AudioBackendKind::Mixer);
    EXPECT_EQ(audio.backendKind(), eng::AudioBackendKind::Silent);
    EXPECT_TRUE(eng::logContains("sounds stay silent"));
}

}  // namespace
