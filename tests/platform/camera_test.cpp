// The camera service's desktop forms: the command-line figures, the test camera's frames against
// the game's turning rule, the capture thread's hand-over, and V4L2 failures that must neither
// hang nor crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/log.h"
#include "platform/camera/camera.h"
#include "platform/camera/frame_exchange.h"
#include "platform/camera/test_camera.h"
#include "platform/camera/v4l2_camera.h"
#include "support/temp_dir.h"

namespace {

using plat::CameraConfig;

// Parsing writes into the configuration it is given, so c carries the results of one call on to
// the next. The device list lands in the same object as the mode.
TEST(CameraConfig, ModesAndDeviceListsParseOrSayWhy) {
    CameraConfig c;
    std::string error;
    ASSERT_TRUE(plat::parseCameraMode("test:1280x720:rot=270:mirror=1", c, error)) << error;
    EXPECT_EQ(c.mode, CameraConfig::Mode::Test);
    EXPECT_EQ(c.testWidth, 1280);
    EXPECT_EQ(c.testHeight, 720);
    EXPECT_EQ(c.testRotation, 270);
    EXPECT_TRUE(c.testMirrored);
    ASSERT_TRUE(plat::parseCameraMode("none", c, error));
    EXPECT_EQ(c.mode, CameraConfig::Mode::None);

    ASSERT_TRUE(plat::parseCameraDevices("back A,front B, back Camera C", c, error)) << error;
    const std::vector<plat::CameraDevice> want{{"A", false}, {"B", true}, {"Camera C", false}};
    // A leading "front" becomes true and "back" becomes false. The name is the rest of the entry,
    // so "Camera C" keeps its inner space while the space after the comma is dropped.
    EXPECT_EQ(c.testDevices, want);

    for (const char* bad : {"", "test:", "test:0x480", "test:640x", "test:rot=-90", "test:mirror=yes", "tests", "v4l"}) {
        // Each bad string gets a fresh configuration. The width check below then compares with the
        // default of 640, not with something an earlier string left behind.
        CameraConfig untouched;
        error.clear();
        EXPECT_FALSE(plat::parseCameraMode(bad, untouched, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
        EXPECT_EQ(untouched.testWidth, 640) << "a bad mode leaves the configuration as it was";
    }
    // The four filled strings fail in different ways: a name with no side, an unknown side, a side
    // with no name, and an empty entry between two commas.
    for (const char* bad : {"", "A", "side A", "back", "back A,,front B"}) {
        error.clear();
        EXPECT_FALSE(plat::parseCameraDevices(bad, c, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// What the player sees at (u, v) of the upright picture (fractions from the left and the top)
// once the game has flipped a mirrored frame left to right (texture rect (1, 0, -1, 1)) and
// turned it by z = (180 if mirrored) - angle degrees counter-clockwise.
const std::uint8_t* shown(const plat::TestCameraTexture& cam, float u, float v) {
    const int W = cam.width(), H = cam.height();
    const int a = cam.videoRotationAngle();
    const bool m = cam.videoVerticallyMirrored();
    // At 90 and 270 degrees the upright picture has the frame's width and height swapped, so u and
    // v must be scaled by the swapped sizes.
    const bool sideways = a % 180 != 0;
    const float uw = static_cast<float>(sideways ? H : W), uh = static_cast<float>(sideways ? W : H);
    // A point of the shown picture, centred, y up; back through the turn, then through the flip.
    const float dx = (u - 0.5f) * uw, dy = (0.5f - v) * uh;
    const int z = (m ? 180 : 0) - a;
    // The angle is negated because this walks from the screen back to the frame. The flip is
    // undone after the turn for the same reason: the game flips first and turns second.
    const float r = static_cast<float>(-z) * 3.14159265f / 180.f;
    float px = dx * std::cos(r) - dy * std::sin(r), py = dx * std::sin(r) + dy * std::cos(r);
    if (m) px = -px;
    // A point on the right or bottom edge would land on column W or row H, one past the frame, so
    // both are clamped to the last valid index.
    const int x = std::clamp(static_cast<int>(std::floor(px + W * 0.5f)), 0, W - 1);
    const int y = std::clamp(static_cast<int>(std::floor(H * 0.5f - py)), 0, H - 1);
    return &cam.frame()[(static_cast<size_t>(y) * W + x) * 4];
}

// Runs the same four points through all eight combinations of turn and mirror. The points lie off
// the centre, so a wrong turn or a missing flip would put another part of the picture under them.
TEST(TestCamera, EveryRotationAndMirrorStandsUprightAfterTheGamesTurn) {
    for (int rot : {0, 90, 180, 270}) {
        for (bool mirror : {false, true}) {
            plat::TestCameraTexture cam("Test", 64, 48, rot, mirror);
            cam.start();
            cam.update(eng::Time{});
            // The reported width stays 64 at 90 and 270 degrees too: the frame itself is not
            // turned, only its rotation angle tells the game to do so.
            ASSERT_EQ(cam.width(), 64);
            const std::string what = "rot " + std::to_string(rot) + (mirror ? " mirrored" : "");
            const std::uint8_t* sky = shown(cam, 0.1f, 0.05f);
            // The bytes of a pixel are compared as red, green and blue: the sky must be more blue
            // than green, the floor more green than blue.
            EXPECT_GT(sky[2], sky[1]) << what << ": sky at the top";
            EXPECT_GT(sky[2], 200) << what;
            const std::uint8_t* floor = shown(cam, 0.5f, 0.9f);
            EXPECT_GT(floor[1], floor[2]) << what << ": floor at the bottom";
            const std::uint8_t* sun = shown(cam, 0.62f, 0.22f);
            EXPECT_GT(sun[0], 240) << what << ": the sun right of the middle";
            EXPECT_LT(sun[2], 120) << what;
            const std::uint8_t* flag = shown(cam, 0.42f, 0.34f);
            EXPECT_GT(flag[0], 200) << what << ": the flag left of it";
            EXPECT_LT(flag[1], 80) << what;
        }
    }
}

// Live textures are counted by the lifetime of the returned objects: leaving the inner block
// destroys the second one, and the count falls from 2 to 1.
TEST(Cameras, CountsTheTexturesThatLiveAndFindsDevicesByName) {
    CameraConfig c;
    std::string error;
    ASSERT_TRUE(plat::parseCameraDevices("back A,front B", c, error));
    c.mode = CameraConfig::Mode::Test;
    plat::Cameras cameras(plat::makeCameraBackend(c));
    EXPECT_EQ(cameras.devices().size(), 2u);
    auto first = cameras.createTexture();
    EXPECT_EQ(first->deviceName(), "A") << "the default camera is the first listed";
    {
        auto second = cameras.createTexture("B");
        EXPECT_EQ(cameras.liveTextures(), 2);
    }
    EXPECT_EQ(cameras.liveTextures(), 1);

    eng::clearLog();
    // An unknown name still yields a usable object, so callers need no null check here. The
    // complaint is logged when it is started.
    auto missing = cameras.createTexture("Z");
    missing->start();
    EXPECT_TRUE(eng::logContains("no test camera named 'Z'"));
    EXPECT_TRUE(missing->isPlaying()) << "started regardless, and never delivers";
    EXPECT_EQ(missing->width(), plat::CameraTexture::kUnknownSize);
}

// The writer fills each frame with a single value, so a buffer mixing two frames shows up as bytes
// that differ from the first. The reader may miss frames in between, which is why only seen > 0 is
// required and not 250.
TEST(FrameExchange, TheMainThreadOnlyEverSeesWholeFrames) {
    plat::FrameExchange ex;
    // Fewer frames than a byte counts, so the last frame's value is seen only once it has come.
    constexpr int W = 64, H = 32, kFrames = 250;
    std::thread writer([&] {
        ex.resize(W, H);
        for (int f = 1; f <= kFrames; ++f) {
            std::uint8_t* px = ex.backBuffer();
            for (int i = 0; i < W * H * 4; ++i) px[i] = static_cast<std::uint8_t>(f);
            ex.publish();
        }
    });
    int seen = 0, last = 0;
    bool torn = false;
    // The writer stops after frame 250, so that frame stays the newest until it is taken and the
    // loop can end on it.
    while (last != kFrames) {
        ex.takeNewest([&](const std::uint8_t* px, int w, int h) {
            ASSERT_EQ(w, W);
            ASSERT_EQ(h, H);
            for (int i = 1; i < w * h * 4; ++i) torn |= px[i] != px[0];
            last = px[0];
            ++seen;
        });
        std::this_thread::yield();
    }
    writer.join();
    EXPECT_FALSE(torn);
    EXPECT_GT(seen, 0);
    EXPECT_FALSE(ex.takeNewest([](const std::uint8_t*, int, int) {})) << "a frame is taken once";
}

// A scratch directory of this test's own.
std::filesystem::path scratch(const std::string& tag) { return test_support::makeTempDir("camera-" + tag); }

// A plain file named like a device, a name without a number and a directory that does not exist
// must all give an empty list, not an error.
TEST(V4l2Camera, ListsNothingWhereThereAreNoCaptureDevices) {
    const auto dir = scratch("list");
    std::ofstream(dir / "video0") << "not a device";
    std::ofstream(dir / "videoX") << "";
    EXPECT_TRUE(plat::listV4l2Devices(dir.string()).empty());
    EXPECT_TRUE(plat::listV4l2Devices((dir / "missing").string()).empty());
    EXPECT_TRUE(plat::V4l2Backend(dir.string()).devices().empty());
}

TEST(V4l2Camera, ADeviceThatCannotCaptureEndsWithOneLineAndStopReturns) {
    const auto dir = scratch("fail");
    std::ofstream(dir / "video0") << "not a device";
    struct Case {
        std::string path;
        std::string line;
    };
    // The three paths fail at different steps: one cannot be opened at all, the others open but
    // are a plain file and a character device that do not answer as V4L2.
    const Case cases[] = {{(dir / "gone").string(), "cannot open"},
                          {(dir / "video0").string(), "not a V4L2 device"},
                          {"/dev/null", "not a V4L2 device"}};
    for (const Case& c : cases) {
        eng::clearLog();
        plat::V4l2CameraTexture cam("Cam", c.path, 640, 480, 60, 0);
        cam.start();
        // The capture thread gives up on its own; the main thread hears of it at an update.
        for (int i = 0; i < 500 && cam.isPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cam.update(eng::Time{});
        EXPECT_FALSE(cam.isPlaying()) << c.path;
        EXPECT_TRUE(eng::logContains(c.line)) << c.path;
        EXPECT_EQ(cam.framesCaptured(), 0u);
        EXPECT_EQ(cam.width(), plat::CameraTexture::kUnknownSize);
        // Stopping after the capture thread has already given up must still return.
        cam.stop();
        cam.start();  // a second start tries again, and is stopped by the destructor
    }
}

// The backend looks in an empty directory, so no name can match. As with the test cameras, open
// returns an object, the log line comes at start, and the texture still counts as playing.
TEST(V4l2Camera, AnUnknownNameGivesATextureThatStaysEmpty) {
    const auto dir = scratch("name");
    plat::V4l2Backend backend(dir.string());
    eng::clearLog();
    auto t = backend.open("Nobody", 0, 0, 0);
    ASSERT_TRUE(t);
    t->start();
    EXPECT_TRUE(eng::logContains("no camera named 'Nobody'"));
    EXPECT_TRUE(t->isPlaying());
}

}  // namespace
