/*
 * Checks that the recorder's channels for log lines, sound names and scene requests stay within
 * their caps, and that free log lines reach the right engine. Draining empties a channel but
 * leaves the log history, and drops in any of the channels are reported as notes at the head of
 * the next drained log. Free lines go to the engine that has been alive longest, or wait for one
 * if there is none. That state is shared by the whole process, so the FreeLog tests clear it
 * before they log.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/recorder.h"

namespace {

using Lines = std::vector<std::string>;

TEST(RecorderChannels, KeepTheirTailPastTheCapAndTheLogSaysHowManyWent) {
    eng::Recorder r;
    const std::size_t extra = 10;
    for (std::size_t i = 0; i < eng::Recorder::kLogCap + extra; ++i) r.log("line " + std::to_string(i));
    for (std::size_t i = 0; i < eng::Recorder::kSoundCap + 1; ++i) r.sound("s" + std::to_string(i));
    r.sceneRequest("Start");

    const Lines sounds = r.drainSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_LE(sounds.size(), eng::Recorder::kSoundCap);
    EXPECT_EQ(sounds.back(), "s" + std::to_string(eng::Recorder::kSoundCap)) << "the newest name is kept";
    const std::size_t soundsGone = eng::Recorder::kSoundCap + 1 - sounds.size();

    const Lines log = r.drainLog();
    const std::size_t logGone = eng::Recorder::kLogCap + extra - (log.size() - 2);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "log: " + std::to_string(logGone) + " earlier lines were dropped");
    EXPECT_EQ(log[1], "sounds: " + std::to_string(soundsGone) + " earlier sound names were dropped");
    EXPECT_EQ(log[2], "line " + std::to_string(logGone)) << "the oldest line kept follows the notes";
    EXPECT_EQ(log.back(), "line " + std::to_string(eng::Recorder::kLogCap + extra - 1));
    EXPECT_EQ(r.drainSceneRequests(), Lines{"Start"}) << "a channel under its cap loses nothing";

    r.log("after");
    EXPECT_EQ(r.drainLog(), Lines{"after"}) << "a drop is reported once";
    EXPECT_TRUE(r.drainSounds().empty());
    EXPECT_TRUE(r.logContains("after")) << "draining leaves the history";
    EXPECT_LE(r.logHistory().size(), eng::Recorder::kLogCap);
}

TEST(RecorderChannels, SceneRequestsAreBoundedToo) {
    eng::Engine e;
    e.registerScene("A", [](eng::Engine&) {});
    for (std::size_t i = 0; i < eng::Recorder::kSceneCap * 2; ++i) e.loadScene("A");
    EXPECT_LE(e.drainSceneRequests().size(), eng::Recorder::kSceneCap);
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(e.recorder().drainLog().at(0).rfind("scenes: ", 0), 0u);
    // The engine has not been stepped, so the last request is still waiting even though older
    // records of it were dropped.
    EXPECT_EQ(e.pendingSceneName(), "A");
}

TEST(FreeLog, LinesLoggedBeforeAnEngineAreTakenOverByTheFirstOne) {
    eng::clearLog();
    eng::logLine("before any engine");
    eng::Engine e;
    EXPECT_EQ(&eng::logSink(), &e.recorder());
    eng::logLine("while it runs");
    e.recorder().log("through the engine");
    EXPECT_EQ(e.recorder().drainLog(), (Lines{"before any engine", "while it runs", "through the engine"}));
    EXPECT_TRUE(eng::logContains("before any engine"));
    EXPECT_TRUE(eng::logContains("through the engine")) << "the tests' reads see the engine's lines";
}

TEST(FreeLog, GoesToTheFirstEngineAliveAndPassesOnWhenItEnds) {
    eng::clearLog();
    auto a = std::make_unique<eng::Engine>();
    eng::Engine b;
    eng::logLine("free");
    b.recorder().log("b's own");
    EXPECT_TRUE(a->recorder().logContains("free"));
    EXPECT_FALSE(b.recorder().logContains("free")) << "the engine that started first gets free lines";
    EXPECT_FALSE(a->recorder().logContains("b's own"));

    a.reset();
    EXPECT_EQ(&eng::logSink(), &b.recorder());
    eng::logLine("after a");
    // The lines taken over from the ended engine come ahead of b's own.
    EXPECT_EQ(b.recorder().drainLog(), (Lines{"free", "b's own", "after a"})) << "a's undrained lines are not lost";
}

TEST(FreeLog, AnEndingEngineHandsItsLogBackWhenNoneIsLeft) {
    {
        eng::Engine e;
        // Cleared after the engine exists, so lines it took over at its start are gone too.
        eng::clearLog();
        eng::logLine("inside");
    }
    EXPECT_TRUE(eng::logContains("inside"));
    EXPECT_EQ(eng::drainLog(), Lines{"inside"});
    eng::clearLog();
}

}  // namespace
