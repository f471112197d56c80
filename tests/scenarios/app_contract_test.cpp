// The command line, scenario and trace contract of the headless app.
#include <algorithm>
#include <gtest/gtest.h>

#include <fstream>

#include "scenarios/app_runner.h"

using namespace scenario_test;

namespace {

// Runs the same one-second game twice with seed 42 and compares the raw text of the two trace
// files, so a wall-clock time, a random value taken outside the seed or an unstable field order in
// any record makes it fail.
TEST(AppContract, OneSecondTraceHasTheContractFieldsAndRepeatsExactly) {
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        const AppRun run = runFresh("contract", {"--seconds", "1", "--seed", "42"});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        ASSERT_FALSE(run.trace.empty());
        const auto& end = run.trace.back();
        EXPECT_EQ(end["label"], "end");
        // Only the presence of these fields is checked here. A new field passes, while a removed
        // or renamed one fails and is named in the message.
        for (const char* field : {"label", "t", "frame", "scene", "coins", "settings", "log", "sounds", "buttons", "texts"})
            EXPECT_TRUE(end.contains(field)) << field;
        // No --fps is given, so this also pins the default rate: 60 frames in 1 second, with t
        // reaching 60 / 60 = 1.0.
        EXPECT_EQ(end["frame"], 60);
        EXPECT_DOUBLE_EQ(end["t"].get<double>(), 1.0);
        EXPECT_TRUE(end["settings"].is_object());
        // The text is copied out before the next run starts, so the comparison holds even if both
        // runs write to the same folder.
        traces[i] = readFile(run.dir + "/t.jsonl");
    }
    EXPECT_EQ(traces[0], traces[1]) << "two runs with the same seed write identical traces";
}

// Table test for rejected input. Each row is one run that must end with exit code 2 and a single
// line on stderr containing the row's fragment. The checks do not stop the loop, so one pass
// reports every row that fails.
TEST(AppContract, BadInputGetsOneLineAndExitCodeTwo) {
    const std::string dir = freshDir("bad");
    struct Case {
        std::vector<std::string> args;
        std::string scenario;  // written to dir/s.json and passed when not empty
        std::string expect;    // part of the error line
    };
    // Step numbers in the messages count from 0: in the row with a good snapshot followed by
    // "tap": 5, the bad step is the second one, hence "scenario step 1". The row for --drink 99
    // also spells out the range 0 to 15, so it has to change when the catalogue gains or loses
    // drinks.
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "", "unknown option"},
        {{"--fps", "0"}, "", "--fps"},
        {{"--seconds", "soon"}, "", "--seconds needs a number"},
        {{"--trace"}, "", "needs a value"},
        {{"--set-int", "ItemLock_8=abc"}, "", "--set-int"},
        {{"--scenario", dir + "/missing.json"}, "", "cannot read"},
        {{}, "not json", "not valid JSON"},
        {{}, R"([{"at": 0, "snapshot": "a"}, {"at": 1, "tap": 5}])", "scenario step 1"},
        {{}, R"([{"at": 0, "accel": [1, 0]}])", "scenario step 0"},
        {{}, R"([{"at": -1, "quit": true}])", "scenario step 0"},
        {{}, R"([{"at": 0, "quit": true, "shake": true}])", "exactly one action"},
        {{}, R"([{"at": 0, "wheel": {"y": -1}}])", "\"wheel\" needs"},
        {{}, R"([{"at": 0, "wheel": {"point": [1, 2], "y": "down"}}])", "notches"},
        {{}, R"([{"at": 0, "wheel": {"point": [1, 2], "dy": 1}}])", "takes only"},
        {{}, R"([{"at": 0, "key": "Shift"}])", "Shift+Tab"},
        {{"--scene", "Nowhere"}, "", "no scene"},
        {{"--drink", "99"}, "", "--drink 99: there is no such drink (the catalogue's drinks are 0 to 15)"},
        {{"--screenshot", dir + "/no/such/folder/shot.png"}, "", "cannot save the screenshot"},
        {{"--screenshot", dir}, "", "it is a folder"},
        {{"--record", dir + "/no/such/folder/session.json"}, "", "cannot write the recording"},
        {{}, R"([{"at": 1, "seed": 5}])", "\"seed\" belongs at 0 s"},
        {{}, R"([{"at": 0, "seed": -1}])", "\"seed\" needs a whole number"},
        {{}, R"([{"at": 0, "view": [20, 4000]}])", "\"view\" needs [width, height]"},
        {{}, R"([{"at": 0, "dt": -0.1}])", "\"dt\" needs"},
        {{}, R"([{"at": 0, "pointer": "down"}])", "\"pointer\" needs \"pos\""},
        {{}, R"([{"at": 0, "pointer": "hover", "pos": [1, 2]}])", "\"pointer\" takes"},
        {{}, R"([{"at": 0, "pointer": "down", "mouse": true, "button": 3, "pos": [1, 2]}])", "\"button\" is 0"},
        {{}, R"([{"at": 0, "keyUp": "Q"}])", "\"keyUp\" needs one of"},
        {{}, R"([{"at": 0, "quit": true, "pos": [1, 2]}])", "go with \"pointer\""},
    };
    for (const auto& c : cases) {
        // Two frames keep the run short if a bad input is accepted by mistake; the row then fails
        // on its exit code instead of playing on.
        std::vector<std::string> args{"--frames", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (!c.scenario.empty()) args.insert(args.end(), {"--scenario", scenarioIn(dir, c.scenario)});
        const AppRun run = runIn(dir, args);
        EXPECT_EQ(run.exitCode, 2) << c.expect;
        // A substring match leaves the rest of the message free to change, but the fragment must
        // still tell which check refused the input.
        EXPECT_NE(run.stderrText.find(c.expect), std::string::npos) << run.stderrText;
        // Counting newlines checks both ends: a message without its final newline counts 0, and a
        // second message or a stray log line counts 2 or more.
        EXPECT_EQ(std::count(run.stderrText.begin(), run.stderrText.end(), '\n'), 1) << run.stderrText;
    }
}

// The debug log (the language's name on every text lookup, the camera view's "Initialize" and
// device lines, the permission answers) goes to the trace, and to stderr only with --verbose.
TEST(AppContract, DebugLinesReachStderrOnlyWithVerbose) {
    // Both runs share these arguments, so --verbose is the only option that differs between them.
    const std::vector<std::string> args{"--scene", "Game", "--drink", "2", "--camera-devices", "back A",
                                        "--scenario", scenarioFile("camera_view_asks_first")};
    const AppRun quiet = runFresh("quiet", args);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.stderrText;
    // An exact match with the empty string: any line at all on stderr fails the quiet run, not
    // just the debug lines looked for below.
    EXPECT_EQ(quiet.stderrText, "");
    for (const char* line : {"Initialize", "Device:AIS FRONT FACING:False", "permission: android.permission.CAMERA"})
        EXPECT_TRUE(traceLogContains(quiet, line)) << line;

    std::vector<std::string> loud = args;
    loud.push_back("--verbose");
    const AppRun verbose = runFresh("verbose", loud);
    ASSERT_EQ(verbose.exitCode, 0) << verbose.stderrText;
    // On stderr each line carries the "[log] " prefix. The first two patterns include the newline
    // and so fix where the line ends; the permission pattern leaves open what follows the name.
    for (const char* line : {"[log] Initialize\n", "[log] Device:AIS FRONT FACING:False\n", "[log] permission: android.permission.CAMERA"})
        EXPECT_NE(verbose.stderrText.find(line), std::string::npos) << line << "\n" << verbose.stderrText;
}

// One short scenario covers three things: settings given on the command line show up in the
// records, a tap on a missing button is logged without failing the run, and a quit step ends the
// run early.
TEST(AppContract, SnapshotsSettingsAndSkippedTaps) {
    const AppRun run = runFresh("snap", {"--scenario", scenarioFile("contract_snapshot_skipped_tap_quit"), "--set-int",
                                         "ItemLock_8=0", "--set-string", "Scores=12.5"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    const auto half = recordLabelled(run, "half");
    ASSERT_TRUE(half.is_object());
    // The record carries the time at the end of the frame that took the step: a snapshot asked for
    // at 0.5 s is stamped 0.5 + 1/60, about 0.5167 s.
    EXPECT_NEAR(half["t"].get<double>(), 0.5 + 1.0 / 60, 1e-6);
    EXPECT_EQ(half["settings"]["ItemLock_8"], 0) << "integer entries appear as numbers";
    // The stored entry stays text, "12.5", while the "coins" field checked next is the number read
    // from it.
    EXPECT_EQ(half["settings"]["Scores"], "12.5");
    EXPECT_DOUBLE_EQ(half["coins"].get<double>(), 12.5);
    EXPECT_TRUE(traceLogContains(run, "scenario: no active button 'NoSuchButton'"));
    // A run ended by a quit step still closes its trace with the "end" record, so trace.back() can
    // be relied on after an early exit.
    EXPECT_EQ(run.trace.back()["label"], "end");
    EXPECT_LT(run.trace.back()["t"].get<double>(), 0.9) << "quit ends the run";
}

TEST(AppContract, EveryNFramesWritesRecordsAndAScreenshotIsSaved) {
    const std::string dir = freshDir("every");
    const AppRun run = runIn(dir, {"--frames", "30", "--trace-every", "10", "--screenshot", dir + "/shot.png"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // 30 frames with a record every 10 give frames 10, 20 and 30, and the closing record makes the
    // fourth. Frame 30 is therefore recorded at index 2 before the closing one.
    ASSERT_EQ(run.trace.size(), 4u);
    EXPECT_EQ(run.trace[0]["frame"], 10);
    EXPECT_EQ(run.trace[2]["frame"], 30);
    std::ifstream png(dir + "/shot.png", std::ios::binary);
    // Zeroed so that a missing or short file leaves known bytes and fails the comparison. A PNG
    // file starts with one non-text byte and then the letters "PNG", which is why the check begins
    // at sig + 1.
    char sig[8] = {};
    png.read(sig, 8);
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
}

}  // namespace

namespace {

TEST(StartScreenSound, TheToggleStartsAndStopsTheIdleLoopWithAClick) {
    const AppRun run = runFresh("sound", {"--scenario", scenarioFile("start_sound_toggle")});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // The arrays are compared in order, so the click has to come before the loop. The "off" record
    // lists only its own click, which shows that a record does not repeat sounds reported by
    // earlier ones.
    EXPECT_EQ(recordLabelled(run, "on")["sounds"], nlohmann::json::array({"click", "idle"}));
    EXPECT_EQ(recordLabelled(run, "off")["sounds"], nlohmann::json::array({"click"}));
    EXPECT_EQ(recordLabelled(run, "off")["mute"], false) << "the toggle does not touch the stored mute state";
    // The music toggle draws a note: struck through until it has started the loop.
    EXPECT_EQ(recordLabelled(run, "on")["sound"]["music"], "On");
    EXPECT_EQ(recordLabelled(run, "off")["sound"]["music"], "Off");
}

// The music note tells the truth in every scene: started on Start, the loop goes on through Select
// and back, and the note on the new Start screen shows it playing from its first frame; one press
// then stops it.
TEST(StartScreenSound, TheMusicNoteShowsTheLoopPlayingAfterASceneChange) {
    const AppRun run = runFresh("note", {"--scenario", scenarioFile("start_music_note_after_select"),
                                         "--trace-every", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    int startFrames = 0;
    bool pastBack = false;
    nlohmann::json soundsAfterBack = nlohmann::json::array();
    for (const nlohmann::json& r : run.trace) {
        // This test comes before the flag is set below, so the sounds of the "back" record itself
        // are left out and collecting starts with the record after it.
        if (pastBack)
            for (const nlohmann::json& n : r["sounds"]) soundsAfterBack.push_back(n);
        if (r["label"] == "back") pastBack = true;
        // The record of the frame that loaded a scene comes before that scene's objects start
        // (the frame drew the scene before): its toggle has not been drawn yet.
        if (r["sound"]["music"].is_null() || !r["scenes"].empty()) continue;
        // "audible" is what can be heard in that frame, unlike "sounds", so it shows the loop
        // still playing long after the record that reported its start.
        const nlohmann::json& audible = r["sound"]["audible"];
        const bool plays = std::find(audible.begin(), audible.end(), "idle") != audible.end();
        EXPECT_EQ(r["sound"]["music"], plays ? "On" : "Off") << "frame " << r["frame"] << " in " << r["scene"];
        if (r["scene"] == "Start") ++startFrames;
    }
    // Guards against an empty pass: if the skip above dropped every Start record, the comparison
    // in the loop would never have run there.
    EXPECT_GT(startFrames, 10);
    EXPECT_EQ(recordLabelled(run, "back")["sound"]["music"], "On");
    // A press that restarted the loop instead of stopping it would add "idle" to this list.
    EXPECT_EQ(soundsAfterBack, nlohmann::json::array({"click"})) << "one press stops the loop and starts nothing";
    EXPECT_EQ(recordLabelled(run, "stopped")["sound"]["music"], "Off");
}

// The all-sound toggle writes the stored mute state and shows it: everything falls silent, the
// loop included, the state and its picture survive a restart, and the drink's own sounds follow it.
TEST(StartScreenSound, TheAllSoundToggleSilencesEverythingAndIsRemembered) {
    const std::string dir = freshDir("mute");
    // Every run in the same folder, so on the same store.
    auto play = [&](const nlohmann::json& steps, std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--scenario", scenarioIn(dir, steps.dump())});
        return runIn(dir, extra);
    };
    using nlohmann::json;
    const AppRun first = play(json::array({
        {{"at", 0.2}, {"snapshot", "fresh"}},
        {{"at", 0.3}, {"tap", "SoundButton"}},
        {{"at", 0.5}, {"snapshot", "music"}},
        {{"at", 0.6}, {"tap", "MuteButton"}},
        {{"at", 0.8}, {"snapshot", "muted"}},
        {{"at", 0.9}, {"quit", true}},
    }), {});
    ASSERT_EQ(first.exitCode, 0) << first.stderrText;
    const json fresh = recordLabelled(first, "fresh");
    EXPECT_EQ(fresh["mute"], false);
    // The whole object is compared, so a new field under "sound" must be added here and in the
    // muted comparison below.
    EXPECT_EQ(fresh["sound"], json({{"music", "Off"}, {"all", "On"}, {"audible", json::array()}}));
    EXPECT_EQ(recordLabelled(first, "music")["sound"]["audible"], json::array({"idle"}));
    const json muted = recordLabelled(first, "muted");
    EXPECT_EQ(muted["mute"], true);
    EXPECT_EQ(muted["settings"]["mute_sound"], "True");
    EXPECT_EQ(muted["sound"], json({{"music", "On"}, {"all", "Off"}, {"audible", json::array()}}))
        << "the loop goes on but is not heard; the music toggle keeps its own state";

    // The first snapshot comes before the tap and so shows only what the store kept. The second
    // follows the tap by 0.04 s, while the click is still sounding. There is no quit step, so
    // --seconds ends the run.
    const AppRun second = play(json::array({
        {{"at", 0.05}, {"snapshot", "restarted"}},
        {{"at", 0.3}, {"tap", "MuteButton"}},
        {{"at", 0.34}, {"snapshot", "unmuted"}},
    }), {"--seconds", "0.5"});
    ASSERT_EQ(second.exitCode, 0) << second.stderrText;
    const json restarted = recordLabelled(second, "restarted");
    EXPECT_EQ(restarted["mute"], true);
    EXPECT_EQ(restarted["sound"]["all"], "Off") << "the picture is the stored state from the first frame";
    const json unmuted = recordLabelled(second, "unmuted");
    EXPECT_EQ(unmuted["mute"], false);
    EXPECT_EQ(unmuted["sound"]["all"], "On");
    // "idle" is missing here although the loop was on when the first run quit: the mute state
    // outlives a restart, the playing loop does not.
    EXPECT_EQ(unmuted["sound"]["audible"], json::array({"click"})) << "the press is heard once the sound is back";

    // The drink pours at the start of a game: heard unmuted, silent muted.
    for (const char* stored : {"False", "True"}) {
        SCOPED_TRACE(stored);
        // The previous run left the store unmuted, so each run sets mute_sound itself and does not
        // depend on what came before. The snapshot at 0.3 s falls within the 0.4 s run.
        const AppRun game = play(json::array({{{"at", 0.3}, {"snapshot", "pouring"}}}),
                                 {"--scene", "Game", "--drink", "0", "--seconds", "0.4", "--set-string",
                                  std::string("mute_sound=") + stored});
        ASSERT_EQ(game.exitCode, 0) << game.stderrText;
        EXPECT_EQ(recordLabelled(game, "pouring")["sound"]["audible"],
                  std::string(stored) == "True" ? json::array() : json::array({"pour_tap"}));
    }
}

}  // namespace
