// The input layer as components read it: touch phases, mouse and key edges, the back key,
// the accelerometer with overrides and jolts, and the desktop's virtual device.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/virtual_accelerometer.h"

namespace {

// Each test gets a fresh engine and Input. Events are queued first and become readable only once
// frame() has stepped the engine, so every test goes queue, frame(), then read.
class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = &engine.addSystem<eng::Input>();
        // The height is what turns window y, which grows downwards, into the y-up positions the
        // tests expect: a window y of 900 reads as 960 - 900 = 60.
        input->setScreenSize(540, 960);
    }
    // The step is a fixed 1/60 s, so loop counts below stand for time: 60 calls are one second, 30
    // are half of one.
    void frame() { engine.step(1.f / 60.f); }
    eng::Engine engine;
    eng::Input* input = nullptr;
};

TEST_F(InputTest, TouchPhasesFollowTheFingerAndPositionsHaveYUp) {
    input->queueTouch(3, eng::TouchPhase::Began, {100, 900});
    frame();
    ASSERT_EQ(input->touchCount(), 1);
    EXPECT_EQ(input->getTouch(0).phase, eng::TouchPhase::Began);
    EXPECT_EQ(input->getTouch(0).position, (eng::Vec2{100, 60})) << "window y down becomes y up";
    frame();
    // With no new event the finger is still down, so the touch stays in the list and only its
    // phase changes.
    EXPECT_EQ(input->getTouch(0).phase, eng::TouchPhase::Stationary);
    input->queueTouch(3, eng::TouchPhase::Moved, {120, 880});
    frame();
    EXPECT_EQ(input->getTouch(0).phase, eng::TouchPhase::Moved);
    // The delta is y-up as well: window y goes from 900 to 880, which is 60 to 80, hence +20 and
    // not -20.
    EXPECT_EQ(input->getTouch(0).deltaPosition, (eng::Vec2{20, 20}));
    input->queueTouch(3, eng::TouchPhase::Ended, {120, 880});
    frame();
    // An ended touch is still listed for one frame, so that a component can see the end; the frame
    // after that drops it.
    EXPECT_EQ(input->getTouch(0).phase, eng::TouchPhase::Ended);
    frame();
    EXPECT_EQ(input->touchCount(), 0);
}

TEST_F(InputTest, MouseAndKeyEdgesLastOneFrame) {
    input->queueMouseButton(0, true, {10, 20});
    input->queueKey(eng::Key::Escape, true);
    frame();
    EXPECT_TRUE(input->getMouseButtonDown(0));
    EXPECT_TRUE(input->getMouseButton(0));
    EXPECT_TRUE(input->backKeyDown());
    EXPECT_EQ(input->mousePosition(), (eng::Vec2{10, 940}));
    frame();
    EXPECT_FALSE(input->getMouseButtonDown(0));
    EXPECT_TRUE(input->getMouseButton(0));
    EXPECT_FALSE(input->backKeyDown()) << "went down last frame, not this one";
    input->queueMouseButton(0, false, {10, 20});
    input->queueKey(eng::Key::Escape, false);
    // One key is released and the other pressed within the same frame: the release of Escape must
    // not hide the new press of the back key.
    input->queueKey(eng::Key::AndroidBack, true);
    frame();
    EXPECT_TRUE(input->getMouseButtonUp(0));
    EXPECT_FALSE(input->getMouseButton(0));
    EXPECT_TRUE(input->backKeyDown()) << "the phone's back key counts too";
}

TEST_F(InputTest, PointerCaptureLastsForTheGesture) {
    input->queueTouch(0, eng::TouchPhase::Began, {10, 10});
    frame();
    // The capture is taken after the touch has begun and has to outlive the frames that follow,
    // until the touch is gone.
    input->capturePointer(0);
    frame();
    EXPECT_TRUE(input->pointerCaptured(0));
    input->queueTouch(0, eng::TouchPhase::Ended, {10, 10});
    // The first frame delivers the end of the touch, the second removes the touch; the capture is
    // checked after both.
    frame();
    frame();
    EXPECT_FALSE(input->pointerCaptured(0)) << "released with its touch";
}

TEST_F(InputTest, AccelerometerOverrideAndOneFrameJolt) {
    frame();
    EXPECT_EQ(input->acceleration(), (eng::Vec3{0, -1, 0})) << "upright until told otherwise";
    input->setAccelerationOverride(eng::Vec3{1, 0, 0});
    frame();
    EXPECT_EQ(input->acceleration(), (eng::Vec3{1, 0, 0}));
    input->queueJolt({0, 0, 3});
    frame();
    // The jolt is added to the current reading rather than replacing it: {1, 0, 0} + {0, 0, 3}.
    // One frame later the sum is gone and the override stands alone.
    EXPECT_EQ(input->acceleration(), (eng::Vec3{1, 0, 3}));
    frame();
    EXPECT_EQ(input->acceleration(), (eng::Vec3{1, 0, 0}));
    // Clearing the override hands the reading back to the device value set on the next line.
    input->setAccelerationOverride(std::nullopt);
    input->setDeviceAcceleration({0, 1, 0});
    frame();
    EXPECT_EQ(input->acceleration(), (eng::Vec3{0, 1, 0}));
}

TEST_F(InputTest, AReadingThatIsNotFiniteIsDroppedAndTheLastGoodOneStands) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // One bad component is enough to reject the whole vector: the finite -1 in the first entry
    // must not get through either.
    const eng::Vec3 bad[] = {{nan, -1, 0}, {0, inf, 0}, {0, -1, -inf}, {nan, nan, nan}};
    eng::clearLog();
    input->setAccelerationOverride(eng::Vec3{0.5f, -0.5f, 0.f});
    frame();
    for (const eng::Vec3& b : bad) {
        input->setAccelerationOverride(b);
        // Two frames for each bad value, so a reading that stays bad is covered as well as one
        // that changes; none of these eight frames may move the result or add a log line.
        frame();
        frame();
        EXPECT_EQ(input->acceleration(), (eng::Vec3{0.5f, -0.5f, 0.f}));
    }
    // A non-finite jolt and a non-finite device reading go the same way.
    input->setAccelerationOverride(std::nullopt);
    input->setDeviceAcceleration({inf, 0, 0});
    input->queueJolt({0, 0, nan});
    frame();
    // The last good reading came from the override. It still stands after that override is lifted,
    // because nothing finite has replaced it.
    EXPECT_EQ(input->acceleration(), (eng::Vec3{0.5f, -0.5f, 0.f}));
    size_t lines = 0;
    // The comparison adds 1 for a matching line and 0 otherwise.
    for (const auto& l : eng::logHistory()) lines += l.find("not a finite number") != std::string::npos;
    EXPECT_EQ(lines, 1u) << "one line for a run of bad readings, not one per frame";

    // A good reading ends the run of bad ones.
    input->setDeviceAcceleration({1, 0, 0});
    frame();
    EXPECT_EQ(input->acceleration(), (eng::Vec3{1, 0, 0})) << "the next good reading is taken";
    input->setDeviceAcceleration({nan, 0, 0});
    frame();
    EXPECT_TRUE(eng::logHistory().back().find("not a finite number") != std::string::npos) << "a new run logs again";
}

// Any source behind the interface feeds the reading the same way: it is asked once a frame, after
// this frame's events, with the frame's length, and Input filters what it returns.
TEST_F(InputTest, AnAccelerometerSourceIsAskedOnceAFrameAfterThisFramesEvents) {
    // Returns whatever the test puts in next and records how it was called, so order, count and
    // frame length can be checked afterwards.
    struct Scripted : eng::AccelerometerSource {
        eng::Vec3 next{0, -1, 0};
        int calls = 0;
        bool sawSpace = false;
        float lastDt = 0.f;
        eng::Vec3 update(const eng::Input& in, float dt) override {
            ++calls;
            // getKeyDown is true only in the frame of the press, so seeing it here shows that the
            // events were applied before the source was asked.
            sawSpace = in.getKeyDown(eng::Key::Space);
            lastDt = dt;
            return next;
        }
    } source;
    input->setDevice(&source);
    source.next = {0.25f, -0.75f, 0.f};
    input->queueKey(eng::Key::Space, true);
    frame();
    EXPECT_EQ(source.calls, 1);
    EXPECT_TRUE(source.sawSpace) << "the source reads this frame's keys";
    EXPECT_FLOAT_EQ(source.lastDt, 1.f / 60.f);
    EXPECT_EQ(input->acceleration(), (eng::Vec3{0.25f, -0.75f, 0.f}));
    EXPECT_EQ(input->deviceAcceleration(), (eng::Vec3{0.25f, -0.75f, 0.f}));

    source.next = {std::nanf(""), 0, 0};
    frame();
    EXPECT_EQ(input->acceleration(), (eng::Vec3{0.25f, -0.75f, 0.f})) << "a bad reading from a source is dropped too";

    input->setAccelerationOverride(eng::Vec3{1, 0, 0});
    source.next = {0, 1, 0};
    frame();
    EXPECT_EQ(input->acceleration(), (eng::Vec3{1, 0, 0})) << "an override wins over the source";
    // Three frames, three calls: the source is asked even in the frame where an override hides its
    // answer.
    EXPECT_EQ(source.calls, 3);
    // Input keeps a pointer to the source, which is a local of this test and dies before the
    // fixture's engine, so it is detached first.
    input->setDevice(nullptr);
}

TEST_F(InputTest, VirtualDeviceTiltsSmoothlyWithArrowsAndShakesWithSpace) {
    eng::VirtualAccelerometer device;
    input->setDevice(&device);
    input->queueKey(eng::Key::Left, true);
    frame();
    const float early = device.tiltDegrees();
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_GT(early, 0.f);
    EXPECT_LT(early, 5.f) << "eases in rather than jumping";
    const float held = device.tiltDegrees();
    EXPECT_GT(held, 100.f) << "a second at 120°/s, a little behind";
    // The key has been held for 61 frames. At 120°/s, or 2° a frame, that is 122° with no lag at
    // all, so the easing must keep it below.
    EXPECT_LT(held, 122.f);
    const eng::Vec3 g = input->acceleration();
    // Tilting only turns gravity within the x-y plane, so its length there stays 1; z is left to
    // the shake.
    EXPECT_NEAR(std::sqrt(g.x * g.x + g.y * g.y), 1.f, 1e-4f) << "still one g of gravity";
    EXPECT_LT(g.x, 0.f) << "turned counter-clockwise, gravity leans towards the device's -x";

    input->queueKey(eng::Key::Space, true);
    frame();
    EXPECT_NEAR(input->acceleration().z, 3.f, 1e-5f);
    input->queueKey(eng::Key::Space, false);
    frame();
    EXPECT_NEAR(input->acceleration().z, 0.f, 1e-5f);

    // Let go, it eases back upright over half a second: on its way at a quarter, there at the end.
    input->queueKey(eng::Key::Left, false);
    // Eight frames are about 0.13 s, a quarter of the way back. With the 24 below that makes 32,
    // two more than the 30 of half a second.
    for (int i = 0; i < 8; ++i) frame();
    EXPECT_LT(device.tiltDegrees(), held - 10.f);
    EXPECT_GT(device.tiltDegrees(), 10.f);
    for (int i = 0; i < 24; ++i) frame();
    EXPECT_NEAR(device.tiltDegrees(), 0.f, 1e-3f) << "upright once let go";

    // Down held turns it over, and let go it comes back; Up rights it at once during a hold.
    input->queueKey(eng::Key::Down, true);
    // Down covers half a turn in the second in which Left manages about 120°.
    for (int i = 0; i < 60; ++i) frame();
    EXPECT_NEAR(device.tiltDegrees(), 180.f, 1.f);
    input->queueKey(eng::Key::Down, false);
    for (int i = 0; i < 32; ++i) frame();
    EXPECT_NEAR(device.tiltDegrees(), 0.f, 1e-3f);
    input->queueKey(eng::Key::Left, true);
    for (int i = 0; i < 30; ++i) frame();
    input->queueKey(eng::Key::Up, true);
    frame();
    input->queueKey(eng::Key::Up, false);
    for (int i = 0; i < 30; ++i) frame();
    // Without Up, Left would have been held for 61 frames and the tilt would be past 100°, as
    // above. Starting again from upright, the 30 frames since then give at most about 60°.
    EXPECT_LT(device.tiltDegrees(), 70.f) << "Up stands it upright, the held Left turns it on from there";
    input->queueKey(eng::Key::Left, false);
    input->setDevice(nullptr);
}

// What SDL delivers from a desktop's keyboard and wheel, as the game reads it.
TEST_F(InputTest, SdlWheelAndDesktopKeysArriveAsTheGameReadsThem) {
    // The dummy driver needs no display. The hint has to be set before the video subsystem starts,
    // which is when SDL picks its driver; starting video also starts SDL's event queue.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // SDL copies the event into its queue, so a local is enough. It returns 1 when the event was
    // queued, 0 when a filter dropped it and a negative value on error.
    auto push = [](SDL_Event ev) { ASSERT_EQ(SDL_PushEvent(&ev), 1) << SDL_GetError(); };
    auto key = [&](SDL_Keycode k, bool down) {
        SDL_Event ev{};
        ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Only the keycode is filled in and the scancode stays zero, so the key has to be
        // recognised by its keycode.
        ev.key.keysym.sym = k;
        push(ev);
    };
    auto wheel = [&](float x, float y, Uint32 direction) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEWHEEL;
        // The whole-number x and y stay zero; the turn is carried by the precise fields, which is
        // how a quarter step can arrive as 0.25.
        ev.wheel.preciseX = x;
        ev.wheel.preciseY = y;
        ev.wheel.direction = direction;
        ev.wheel.mouseX = 100;
        ev.wheel.mouseY = 200;
        push(ev);
    };
    // Each row holds what SDL reports and what the game should read. A flipped direction negates
    // the turn, so -1 reads as +1.
    const struct {
        float x, y;
        Uint32 direction;
        eng::Vec2 read;
    } turns[] = {{0.f, -1.f, SDL_MOUSEWHEEL_NORMAL, {0.f, -1.f}},
                 {0.f, -1.f, SDL_MOUSEWHEEL_FLIPPED, {0.f, 1.f}},  // natural scrolling: still "up" is up
                 {0.5f, 0.25f, SDL_MOUSEWHEEL_NORMAL, {0.5f, 0.25f}}};
    for (const auto& t : turns) {
        wheel(t.x, t.y, t.direction);
        frame();
        EXPECT_FLOAT_EQ(input->wheelDelta().x, t.read.x);
        EXPECT_FLOAT_EQ(input->wheelDelta().y, t.read.y);
    }
    EXPECT_FLOAT_EQ(input->mousePosition().x, 100.f) << "the turn goes where the pointer was, motion or not";
    // No motion event was pushed: the position comes from the wheel event itself, with y flipped
    // to 760.
    EXPECT_FLOAT_EQ(input->mousePosition().y, 960.f - 200.f);
    frame();
    EXPECT_FLOAT_EQ(input->wheelDelta().y, 0.f) << "a turn lasts one frame";

    key(SDLK_KP_ENTER, true);
    key(SDLK_RSHIFT, true);
    key(SDLK_TAB, true);
    frame();
    EXPECT_TRUE(input->getKeyDown(eng::Key::Return)) << "the keypad's Enter is Return";
    EXPECT_TRUE(input->getKeyDown(eng::Key::Tab));
    EXPECT_TRUE(input->getKey(eng::Key::Shift));
    key(SDLK_KP_ENTER, false);
    key(SDLK_RSHIFT, false);
    key(SDLK_TAB, false);
    frame();
    EXPECT_FALSE(input->getKey(eng::Key::Shift));
    // Balances the SDL_InitSubSystem above, as SDL counts the starts of each subsystem.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(InputTest, ArrowsTakenByTheUiDoNotTiltTheVirtualDevice) {
    eng::VirtualAccelerometer device;
    input->setDevice(&device);
    // The flag holds back the virtual device only; the key state is kept as usual.
    input->setArrowKeysTaken(true);
    input->queueKey(eng::Key::Down, true);
    input->queueKey(eng::Key::Left, true);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_NEAR(device.tiltDegrees(), 0.f, 1e-4f);
    EXPECT_TRUE(input->getKey(eng::Key::Left)) << "the keys themselves still read as held";
    input->setArrowKeysTaken(false);
    // No key is pressed again here: the arrows held since before the flag was cleared must take
    // effect by themselves.
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_GT(device.tiltDegrees(), 20.f) << "handed back, a held arrow tilts again";
    input->setDevice(nullptr);
}

}  // namespace
