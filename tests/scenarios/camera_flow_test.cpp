// The camera background played headless on the test camera, as a player would: the switch,
// the consent dialog, the image's orientation and proportions, the back-camera view, and a
// machine without cameras.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/camera/v4l2_camera.h"
#include "scenarios/app_runner.h"

using namespace scenario_test;
using nlohmann::json;

namespace {

// The game's settings entry for a camera grant, as the trace shows it: 1 once the player has
// allowed the camera, absent after a refusal.
const std::string kGrantKey = "granted_android.permission.CAMERA";

// One run in the Game scene with a scenario; the trace is read back.
AppRun playGameFile(const std::string& dir, const std::string& file, std::vector<std::string> extra) {
    // The common options go in front of the test's own, and extra is taken by value so that the
    // caller's list is left alone. runIn then adds the seed, data folder and trace path before
    // these.
    extra.insert(extra.begin(), {"--scene", "Game", "--drink", "2", "--scenario", file});
    return runIn(dir, extra);
}

// The same with scenario text written for this run: those that save a screenshot into its folder.
AppRun playGame(const std::string& dir, const std::string& scenario, std::vector<std::string> extra) {
    // The scenario lands in the same folder as the run's data and trace, so a test can build
    // screenshot paths from dir before the run exists.
    return playGameFile(dir, scenarioIn(dir, scenario), std::move(extra));
}

// Every log line of the run, in order.
std::vector<std::string> allLogLines(const AppRun& run) {
    // Each record must have a "log" field, because the const lookup does not create a missing one.
    // Records are taken in trace order, so positions in the result can be compared to tell which
    // event came first.
    std::vector<std::string> lines;
    for (const json& r : run.trace)
        for (const json& l : r["log"]) lines.push_back(l.get<std::string>());
    return lines;
}

// Counts lines, not occurrences: the text may stand anywhere in a line, and a line holding it
// twice still adds 1.
int countLines(const AppRun& run, const std::string& text) {
    int n = 0;
    for (const std::string& l : allLogLines(run)) n += l.find(text) != std::string::npos;
    return n;
}

// A label that was never recorded gives null here rather than a failure; the test then fails at
// the first typed read of a field.
json camera(const AppRun& run, const std::string& label) { return recordLabelled(run, label)["camera"]; }

// Follows one background through on, off and on again with the permission already held. Tracing
// every frame is what lets the test see the single frame in which the background is active but has
// no camera yet.
TEST(CameraFlow, HeldPermissionStartsOneFrameLaterAndOnOffLeavesOneTextureRunning) {
    const std::string dir = freshDir("cam-held");
    const AppRun run = playGameFile(dir, scenarioFile("camera_switch_on_off_held_permission"),
                                    {"--camera-permission", "granted", "--trace-every", "1"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const json before = camera(run, "before");
    EXPECT_FALSE(before["active"].get<bool>());
    EXPECT_EQ(before["icon"], "On");
    EXPECT_EQ(before["material"], "NotCamMat");
    EXPECT_EQ(before["textures"], 0);

    // The frame in which the background comes on has no camera yet; the next one has.
    size_t first = 0;
    while (first < run.trace.size() && !run.trace[first]["camera"]["active"].get<bool>()) ++first;
    // If the background never came on, first equals the trace's size and the test stops here;
    // otherwise this makes sure that the record at first + 1 exists.
    ASSERT_LT(first + 1, run.trace.size());
    EXPECT_FALSE(run.trace[first]["camera"]["isEnable"].get<bool>()) << run.trace[first].dump();
    EXPECT_EQ(run.trace[first]["camera"]["textures"], 0);
    EXPECT_TRUE(run.trace[first + 1]["camera"]["isEnable"].get<bool>());
    EXPECT_TRUE(run.trace[first + 1]["camera"]["playing"].get<bool>());
    // Shows that the two records compared are neighbouring frames, so the camera came exactly one
    // frame later and not merely one record later.
    EXPECT_EQ(run.trace[first + 1]["frame"].get<int>(), run.trace[first]["frame"].get<int>() + 1);

    const json on = camera(run, "on");
    EXPECT_EQ(on["size"], json::array({640, 480}));
    EXPECT_EQ(on["material"], "CamMat");
    EXPECT_EQ(on["icon"], "Off");
    EXPECT_FALSE(on["asking"].get<bool>());

    // Switching off stops the camera but does not release its texture, so the count stays 1 while
    // playing turns false. A count of 0 here would mean that the release had moved from the next
    // start to the switch.
    const json off = camera(run, "off");
    EXPECT_FALSE(off["active"].get<bool>());
    EXPECT_FALSE(off["isEnable"].get<bool>());
    EXPECT_FALSE(off["playing"].get<bool>()) << "a disabled background stops its camera";
    EXPECT_EQ(off["textures"], 1) << "and keeps it until the next start";
    EXPECT_EQ(off["material"], "NotCamMat");
    EXPECT_EQ(off["icon"], "On");

    const json again = camera(run, "again");
    EXPECT_TRUE(again["isEnable"].get<bool>());
    EXPECT_TRUE(again["playing"].get<bool>());
    EXPECT_EQ(again["textures"], 1) << "every start drops the texture before it";
    // Three starts in the log against a texture count that never passes 1 at the snapshots: the
    // old texture goes whenever a new one comes.
    EXPECT_EQ(countLines(run, "camera: test camera 'Test Camera' started"), 3);
}

// No permission option is given, so the answer comes from the question on screen and the new
// folder's empty store. The first run refuses and then allows; the second run shows what was kept.
TEST(CameraFlow, AskedPermissionRefusedAsksAgainAndAGrantIsRemembered) {
    const std::string dir = freshDir("cam-ask");
    const AppRun run = playGameFile(dir, scenarioFile("camera_permission_denied_then_granted"), {});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const json asking = recordLabelled(run, "asking");
    EXPECT_TRUE(asking["camera"]["asking"].get<bool>());
    EXPECT_TRUE(asking["camera"]["active"].get<bool>()) << "waiting for the answer";
    EXPECT_FALSE(asking["camera"]["isEnable"].get<bool>());
    EXPECT_EQ(asking["texts"]["PermissionDialog/Veil/Panel/Question"], "Allow Quaffora to use the camera?");
    EXPECT_EQ(asking["texts"]["PermissionDialog/Veil/Panel/Allow/Label"], "Allow");
    EXPECT_EQ(asking["texts"]["PermissionDialog/Veil/Panel/Deny/Label"], "Deny");
    // The question covers the screen: a tap on the back button behind it is not the button's.
    EXPECT_EQ(recordLabelled(run, "still-asking")["scene"], "Game");
    EXPECT_TRUE(recordLabelled(run, "still-asking")["camera"]["asking"].get<bool>());

    // A refusal has to undo everything the tap began: the background is inactive again, the icon
    // offers "On" and no texture was made.
    const json denied = recordLabelled(run, "denied");
    EXPECT_FALSE(denied["camera"]["active"].get<bool>());
    EXPECT_FALSE(denied["camera"]["isEnable"].get<bool>());
    EXPECT_FALSE(denied["camera"]["asking"].get<bool>());
    EXPECT_EQ(denied["camera"]["icon"], "On");
    EXPECT_EQ(denied["camera"]["material"], "NotCamMat");
    EXPECT_EQ(denied["camera"]["textures"], 0);
    EXPECT_FALSE(denied["settings"].contains(kGrantKey)) << "a refusal is not remembered";

    EXPECT_TRUE(camera(run, "asking-again")["asking"].get<bool>());
    // The whole record is taken here, not just its camera part, because the stored grant is under
    // "settings".
    const json granted = recordLabelled(run, "granted");
    EXPECT_TRUE(granted["camera"]["isEnable"].get<bool>());
    EXPECT_TRUE(granted["camera"]["playing"].get<bool>());
    EXPECT_EQ(granted["camera"]["material"], "CamMat");
    EXPECT_EQ(granted["settings"][kGrantKey], 1);

    // The next run on the same store starts the camera without a question.
    const AppRun next = playGameFile(dir, scenarioFile("camera_granted_starts_without_question"), {});
    ASSERT_EQ(next.exitCode, 0) << next.stderrText;
    EXPECT_FALSE(camera(next, "on")["asking"].get<bool>());
    EXPECT_TRUE(camera(next, "on")["isEnable"].get<bool>());
    // Checked in each record, since a question that appeared and closed again could be missed by
    // the one snapshot.
    for (const json& r : next.trace) EXPECT_FALSE(r["camera"]["asking"].get<bool>());
}

// Two separate runs: one leaves the question open in Russian to read its texts, the other has the
// permission denied from outside and must leave the switch off without asking.
TEST(CameraFlow, TheQuestionSpeaksTheDeviceLanguageAndADeniedRunNeverAsks) {
    const std::string dir = freshDir("cam-ru");
    // The raw string is closed and reopened around dir to put the screenshot path into the JSON.
    // The path goes in unescaped, so it must not contain quotes or backslashes.
    const AppRun ru = playGame(dir, R"([
        {"at": 1.0, "tap": "CamSwitch"},
        {"at": 1.3, "snapshot": "asking"},
        {"at": 1.3, "screenshot": ")" + dir + R"(/ask_ru.png"}
    ])", {"--lang", "Russian"});
    ASSERT_EQ(ru.exitCode, 0) << ru.stderrText;
    const json texts = recordLabelled(ru, "asking")["texts"];
    EXPECT_EQ(texts["PermissionDialog/Veil/Panel/Question"], "Разрешить Quaffora использовать камеру?");
    EXPECT_EQ(texts["PermissionDialog/Veil/Panel/Allow/Label"], "Разрешить");
    EXPECT_EQ(texts["PermissionDialog/Veil/Panel/Deny/Label"], "Запретить");
    EXPECT_TRUE(std::filesystem::exists(dir + "/ask_ru.png"));

    // A folder of its own keeps the first run's store out of this one, and a record for each frame
    // would show a question that was up for only one frame.
    const AppRun denied = playGameFile(freshDir("cam-denied"), scenarioFile("camera_denied_never_asks"),
                                       {"--camera-permission", "denied", "--trace-every", "1"});
    ASSERT_EQ(denied.exitCode, 0) << denied.stderrText;
    for (const json& r : denied.trace) EXPECT_FALSE(r["camera"]["asking"].get<bool>());
    EXPECT_FALSE(camera(denied, "after")["active"].get<bool>());
    EXPECT_EQ(camera(denied, "after")["icon"], "On");
}

// Each row describes a test camera by size, rotation and mirroring and gives the figures the
// background must show for it.
TEST(CameraFlow, TheImageIsTurnedFlippedAndFittedByTheTexturesOwnFigures) {
    struct Case {
        std::string camera;
        float z;
        // Written as whole numbers, but JSON numbers compare by value, so a trace that holds 1.0
        // still matches 1.
        json uv;
        float ratio;
    };
    // The expected angles follow -rot, with half a turn more for a mirrored picture: rot=90 gives
    // -90, rot=270 mirrored gives 180 - 270 = -90, and mirrored alone gives 180. Mirrored rows
    // also start at 1 and run by -1 horizontally, which flips the image.
    const Case cases[] = {
        {"test:640x480:rot=90", -90.f, {0, 0, 1, 1}, 640.f / 480.f},
        {"test:640x480:rot=270:mirror=1", -90.f, {1, 0, -1, 1}, 640.f / 480.f},
        {"test:640x480:mirror=1", 180.f, {1, 0, -1, 1}, 640.f / 480.f},
        {"test:1280x720", 0.f, {0, 0, 1, 1}, 1280.f / 720.f},
    };
    for (const Case& c : cases) {
        const AppRun run = playGameFile(freshDir("cam-turn"), scenarioFile("camera_background_on"),
                                        {"--camera", c.camera, "--camera-permission", "granted"});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const json cam = camera(run, "on");
        EXPECT_EQ(cam["z"].get<float>(), c.z) << c.camera;
        EXPECT_EQ(cam["uv"], c.uv) << c.camera;
        // Exact float equality is meant: the expected ratio is a float division, so the game's
        // value has to come through the trace as the same float.
        EXPECT_EQ(cam["ratio"].get<float>(), c.ratio) << c.camera;
    }
    // Ties the rounded literals to the divisions above, since other checks in these tests use
    // 1.7777778f directly.
    EXPECT_EQ(640.f / 480.f, 1.3333334f);
    EXPECT_EQ(1280.f / 720.f, 1.7777778f);
}

// Three listed devices tell the two choices apart: the background must open A, the first listed,
// and the view must open C, the last one facing back. With a single back camera both would open
// the same device.
TEST(CameraFlow, TheBackCameraViewPicksTheLastBackCameraAndKeepsItUpright) {
    const std::string dir = freshDir("cam-view");
    const AppRun run = playGame(dir, R"([
        {"at": 0.5, "tap": "CamSwitch"},
        {"at": 1.0, "snapshot": "background"},
        {"at": 1.2, "tap": "CamView"},
        {"at": 1.5, "snapshot": "view"},
        {"at": 1.5, "screenshot": ")" + dir + R"(/view.png"},
        {"at": 1.7, "tap": "CamView"},
        {"at": 2.0, "snapshot": "view-off"}
    ])", {"--camera", "test:1280x720", "--camera-devices", "back A,front B,back C", "--camera-permission", "granted"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;

    const std::vector<std::string> lines = allLogLines(run);
    const auto at = [&](const std::string& text) {
        // Compares whole lines, unlike countLines, and gives the number of lines when the text is
        // absent.
        return std::find(lines.begin(), lines.end(), text) - lines.begin();
    };
    // The lines from here on must follow one another without a gap: the start of the view, one
    // line for each device in the listed order, then the start of the chosen camera at init + 4.
    const auto init = at("Initialize");
    ASSERT_LT(init, static_cast<long>(lines.size()));
    EXPECT_EQ(at("Device:AIS FRONT FACING:False"), init + 1);
    EXPECT_EQ(at("Device:BIS FRONT FACING:True"), init + 2);
    EXPECT_EQ(at("Device:CIS FRONT FACING:False"), init + 3);
    EXPECT_EQ(at("camera: test camera 'C' started 1280x720 rot=0 mirror=0"), init + 4);
    // The background asks for the default camera, the first listed.
    EXPECT_LT(at("camera: test camera 'A' started 1280x720 rot=0 mirror=0"), init);

    // The background was on when the view was opened, so this snapshot also shows the handover:
    // the view is active, the background is not, yet its stopped texture is still counted.
    const json view = camera(run, "view");
    EXPECT_TRUE(view["translater"]["active"].get<bool>());
    EXPECT_TRUE(view["translater"]["shows"].get<bool>());
    EXPECT_EQ(view["translater"]["ratio"].get<float>(), 1.7777778f);
    EXPECT_EQ(view["translater"]["z"].get<float>(), 0.f);
    EXPECT_EQ(view["translater"]["inset"], json::array({0, 0, 1, 1}));
    EXPECT_FALSE(view["active"].get<bool>()) << "one camera view at a time";
    EXPECT_EQ(view["textures"], 2) << "the view's, and the background's, stopped but kept";

    // Unlike the background, which keeps its texture when switched off, the view gives its own up,
    // so the count falls from 2 to 1.
    const json off = camera(run, "view-off");
    EXPECT_FALSE(off["translater"]["active"].get<bool>());
    EXPECT_EQ(off["textures"], 1) << "hiding the view lets go of its camera";

    // The same turned and mirrored cameras as in the background's table, with the same expected
    // angles and rectangles: both displays must treat a picture alike.
    for (const auto& [mode, z, inset] : {std::tuple{"test:640x480:rot=90", -90.f, json::array({0, 0, 1, 1})},
                                         std::tuple{"test:640x480:mirror=1", 180.f, json::array({1, 0, -1, 1})}}) {
        const AppRun r = playGameFile(freshDir("cam-view-turn"), scenarioFile("camera_view_on"),
                                      {"--camera", mode, "--camera-permission", "granted"});
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(camera(r, "view")["translater"]["z"].get<float>(), z) << mode;
        EXPECT_EQ(camera(r, "view")["translater"]["inset"], inset) << mode;
    }
}

// The back-camera view asks through the same question as the background and starts nothing
// before a grant: on a fresh install it asks, a refusal hides it, a grant starts it and is kept;
// with the permission denied it neither asks nor starts.
TEST(CameraFlow, TheBackCameraViewAsksFirstAndStartsNothingBeforeAGrant) {
    const AppRun run = playGameFile(freshDir("cam-view-ask"), scenarioFile("camera_view_asks_first"), {});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    // Both questions are checked alike, because the refusal between them must not leave a camera
    // or a texture behind.
    for (const char* label : {"asking", "asking-again"}) {
        SCOPED_TRACE(label);
        const json cam = camera(run, label);
        EXPECT_TRUE(cam["asking"].get<bool>());
        EXPECT_FALSE(cam["translater"]["shows"].get<bool>());
        EXPECT_EQ(cam["textures"], 0) << "no camera before the answer";
        EXPECT_EQ(recordLabelled(run, label)["texts"]["PermissionDialog/Veil/Panel/Question"],
                  "Allow Quaffora to use the camera?");
    }
    const json denied = camera(run, "denied");
    EXPECT_FALSE(denied["translater"]["active"].get<bool>()) << "a refusal hides the view";
    EXPECT_EQ(denied["textures"], 0);
    EXPECT_FALSE(recordLabelled(run, "denied")["settings"].contains(kGrantKey));
    // The run asks twice but the view may set itself up only once. A second "Initialize" would
    // mean that it had also started before the grant.
    EXPECT_EQ(countLines(run, "Initialize"), 1) << "the view starts once, after the grant";
    const json granted = camera(run, "granted");
    EXPECT_TRUE(granted["translater"]["active"].get<bool>());
    EXPECT_TRUE(granted["translater"]["shows"].get<bool>());
    EXPECT_EQ(granted["textures"], 1);
    EXPECT_TRUE(recordLabelled(run, "granted")["settings"].contains(kGrantKey));

    // With the permission denied from the start the view must stay hidden. Every frame is
    // recorded, so a question or a texture that lasted a single frame would show.
    const AppRun refused = playGameFile(freshDir("cam-view-denied"), scenarioFile("camera_view_on"),
                                        {"--camera-permission", "denied", "--trace-every", "1"});
    ASSERT_EQ(refused.exitCode, 0) << refused.stderrText;
    for (const json& r : refused.trace) {
        EXPECT_FALSE(r["camera"]["asking"].get<bool>()) << "frame " << r["frame"];
        EXPECT_EQ(r["camera"]["textures"], 0) << "frame " << r["frame"];
    }
    EXPECT_FALSE(camera(refused, "view")["translater"]["active"].get<bool>());
    EXPECT_EQ(countLines(refused, "Initialize"), 0);
}

// Checks the material in use and that the screenshot was written; the picture itself is not
// compared.
TEST(CameraFlow, TheDrinkOverTheCameraImageIsDrawnThroughCamMat) {
    const std::string dir = freshDir("cam-shot");
    const AppRun run = playGame(dir, R"([
        {"at": 0.5, "tap": "CamSwitch"},
        {"at": 3.0, "snapshot": "shot"},
        {"at": 3.0, "screenshot": ")" + dir + R"(/camera.png"}
    ])", {"--camera-permission", "granted"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(camera(run, "shot")["material"], "CamMat");
    EXPECT_TRUE(std::filesystem::exists(dir + "/camera.png"));
}

TEST(CameraFlow, WithoutCamerasAutoFallsBackWithOneLogLine) {
    // With a real device present, "auto" would have something to open and the fallback could not
    // be observed, so the test is skipped there.
    if (!plat::listV4l2Devices("/dev").empty()) GTEST_SKIP() << "this machine has a camera";
    const AppRun run = playGameFile(freshDir("cam-auto"), scenarioFile("camera_background_and_view_without_devices"),
                                    {"--camera", "auto", "--camera-permission", "granted"});
    ASSERT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_EQ(countLines(run, "camera: no video capture device under /dev"), 1);
    // The shorter text also matches the line counted just above, so a total of 1 means that it is
    // the only camera line in the run.
    EXPECT_EQ(countLines(run, "camera:"), 1) << "and nothing else about cameras";
    const json cam = camera(run, "on");
    EXPECT_TRUE(cam["translater"]["active"].get<bool>()) << "the view runs on the default, absent camera";
    EXPECT_EQ(cam["textures"], 2) << "the view's, and the background's, stopped but kept";
}

// A camera that sends nothing within 2 s of its start (none at all, or one that opens and stays
// dark) is reported in a toast in the device's language, and the switch goes back off; a camera
// that is slow but sends within the 2 s, or a working one, shows no toast.
TEST(CameraFlow, NoPictureWithinTwoSecondsIsToldAndSwitchesBackOff) {
    const std::string en = "No picture from a camera: your drink stays at the bar";
    const std::string ru = "Камера не даёт изображения: напиток остаётся в баре";
    struct Case {
        std::string camera, lang, tap;
        // True when the toast must appear and the switch must go back off; false when the picture
        // arrives in time.
        bool told;
    };
    const bool noDevices = plat::listV4l2Devices("/dev").empty();
    std::vector<Case> cases = {
        {"test:640x480:delay=never", "English", "CamSwitch", true},
        {"test:640x480:delay=never", "Russian", "CamSwitch", true},
        {"test:640x480:delay=never", "English", "CamView", true},
        {"test:640x480:delay=1.5", "English", "CamSwitch", false},
        {"test:640x480:rot=90", "English", "CamSwitch", false},
    };
    // This row needs a machine without cameras, so it is added only there; the other rows use the
    // test camera and run everywhere.
    if (noDevices) cases.push_back({"auto", "English", "CamSwitch", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.camera + " " + c.lang + " " + c.tap);
        const std::string dir = freshDir("cam-silent");
        // The tap at 0.5 puts the 2 s limit at about 2.5, and the snapshots stand on either side
        // of it, at 2.3 and 2.7. A delay of 1.5 brings the first picture at about 2.0, ahead of
        // both.
        const AppRun run = playGame(dir, R"([
            {"at": 0.5, "tap": ")" + c.tap + R"("},
            {"at": 2.3, "snapshot": "waiting"},
            {"at": 2.7, "snapshot": "after"},
            {"at": 2.7, "screenshot": ")" + dir + R"(/after.png"}
        ])", {"--camera", c.camera, "--camera-permission", "granted", "--lang", c.lang, "--trace-every", "6"});
        ASSERT_EQ(run.exitCode, 0) << run.stderrText;
        const bool view = c.tap == "CamView";
        // The view and the background report their state in different fields, so this reads the
        // one that belongs to the switch the row taps.
        auto shown = [&](const json& cam) {
            return view ? cam["translater"]["active"].get<bool>() : cam["isEnable"].get<bool>();
        };
        // Within the 2 s it waits; nothing is said.
        const json waiting = recordLabelled(run, "waiting");
        EXPECT_TRUE(shown(waiting["camera"])) << waiting["camera"].dump();
        EXPECT_TRUE(waiting["toast"].is_null()) << waiting["toast"];
        const json after = recordLabelled(run, "after");
        // For a camera that delivers in time the display must still be on after the limit, and no
        // record of the run may hold a toast, not just the two snapshots.
        if (!c.told) {
            EXPECT_TRUE(shown(after["camera"]));
            EXPECT_EQ(after["camera"]["material"], "CamMat");
            for (const json& r : run.trace) EXPECT_TRUE(r["toast"].is_null()) << "frame " << r["frame"] << ": " << r["toast"];
            continue;
        }
        EXPECT_EQ(after["toast"], c.lang == "Russian" ? ru : en);
        // Whichever switch was tapped, neither display may be left on: the row's own is checked
        // first, then the background and the view by name.
        EXPECT_FALSE(shown(after["camera"]));
        EXPECT_FALSE(after["camera"]["active"].get<bool>());
        EXPECT_FALSE(after["camera"]["translater"]["active"].get<bool>());
        EXPECT_EQ(after["camera"]["icon"], "On") << "the switch shows the camera off";
        EXPECT_EQ(after["camera"]["material"], "NotCamMat");
        EXPECT_FALSE(after["camera"]["playing"].get<bool>());
        // Matches only a fragment of the log line, so the exact number of seconds before it does
        // not matter.
        EXPECT_EQ(countLines(run, "s after its start;"), 1);
        // Said once.
        int toasts = 0;
        // Counts the records where a toast appears or its text changes, not those where it stays:
        // none, A, A, none counts 1, and a second appearance after the gap would make it 2.
        for (size_t i = 1; i < run.trace.size(); ++i) toasts += run.trace[i]["toast"] != run.trace[i - 1]["toast"] && !run.trace[i]["toast"].is_null();
        EXPECT_EQ(toasts, 1);
    }
}

// Each row is wrong in one way, and exit code 2 is required exactly: a program that could not be
// started gives -1 and a crash gives 128 or more, so neither can pass for a refused option.
TEST(CameraFlow, BadCameraOptionsAndStepsEndTheRunBeforeItStarts) {
    const std::string dir = freshDir("cam-bad");
    writeFile(dir + "/bad.json", R"([{"at": 1, "permission": "maybe"}])");
    const std::vector<std::vector<std::string>> cases = {
        {"--camera", "webcam"},          {"--camera", "test:640"},
        {"--camera", "test:rot=45"},     {"--camera", "test:mirror=2"},
        {"--camera", "test:delay=-1"},   {"--camera", "test:delay=soon"},
        {"--camera-devices", "side X"},  {"--camera-devices", "back "},
        {"--camera-permission", "yes"},  {"--scenario", dir + "/bad.json"},
    };
    for (const auto& args : cases) {
        // No trace file or data folder is passed, as a refused command line plays nothing; only
        // the exit code and the message on standard error matter.
        const AppRun run = runApp(args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
        EXPECT_FALSE(run.stderrText.empty());
    }
}

}  // namespace
