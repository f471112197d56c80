/*
 * Paints a still scene once, then on each update copies it, draws a moving white disc over it and
 * delivers the result as a camera frame. paintPicture() maps delivered pixels back to the upright
 * scene, while update() maps the disc from the scene to the delivered frame, so the turn and flip
 * in the two must stay exact inverses. start() has to come first, since it fills both pixel
 * buffers and sets playing_.
 */
#include "platform/camera/test_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace plat {
namespace {

struct Rgb {
    std::uint8_t r, g, b;
};

Rgb mix(Rgb a, Rgb b, float t) {
    auto m = [t](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}

// The upright picture at (u, v): fractions of its width from the left and of its height from
// the top; `w` and `h` are its size in pixels (for round shapes).
Rgb scene(float u, float v, float w, float h) {
    // Measuring in pixels against the shorter side keeps the sun round at any aspect ratio. The
    // first test that matches wins, so the sun, post and flag must come before the sky.
    const float unit = std::min(w, h);
    const float sx = (u - 0.62f) * w, sy = (v - 0.22f) * h;
    if (sx * sx + sy * sy < (0.09f * unit) * (0.09f * unit)) return {255, 214, 80};
    if (u >= 0.34f && u < 0.37f && v >= 0.3f && v < 0.6f) return {72, 46, 30};
    if (u >= 0.37f && u < 0.46f && v >= 0.3f && v < 0.38f) return {222, 52, 52};  // the flag points right
    if (v < 0.595f) return mix({88, 148, 230}, {204, 226, 250}, v / 0.595f);
    if (v < 0.605f) return {240, 240, 232};
    // The floor has 24 columns; at u = 0.5, v = 0.7 the column is 12 and the row 1, an odd sum, so
    // the tile is the darker green.
    const int col = static_cast<int>(u * 24.f), row = static_cast<int>((v - 0.605f) * 20.f);
    return ((col + row) % 2 == 0) ? Rgb{64, 142, 84} : Rgb{42, 110, 62};
}

struct Turn {
    int c, s;  // cos and sin of a quarter-turn multiple
};

Turn turnOf(int degrees) {
    // The double modulo brings negative angles into 0 to 359: -90 becomes 270. An angle that is no
    // multiple of 90 takes the default and turns nothing.
    switch (((degrees % 360) + 360) % 360) {
        case 90: return {0, 1};
        case 180: return {-1, 0};
        case 270: return {0, -1};
        default: return {1, 0};
    }
}

}  // namespace

TestCameraTexture::TestCameraTexture(std::string deviceName, int width, int height, int rotation, bool mirrored,
                                     double firstFrameDelay)
    : CameraTexture(std::move(deviceName)),
      imageWidth_(width),
      imageHeight_(height),
      rotation_(rotation),
      mirrored_(mirrored),
      firstFrameDelay_(firstFrameDelay) {}

// A device turned by the rotation angle (and mirrored) delivers the upright picture turned the
// other way: each delivered pixel is looked up in the upright picture through the inverse.
void TestCameraTexture::paintPicture() {
    const int W = imageWidth_, H = imageHeight_;
    // Filling with 255 sets the alpha bytes, which the loop below leaves alone.
    picture_.assign(static_cast<size_t>(W) * H * 4, 255);
    // For 640x480, rotation 90 and no mirror, the turn is 270 and the upright picture is 480 wide
    // and 640 high. Delivered pixel (0, 0) has px = -319.5 and py = 239.5, which gives qx = 239.5
    // and qy = 319.5: the upright picture's top right corner.
    const Turn t = turnOf(mirrored_ ? 180 - rotation_ : -rotation_);
    const bool sideways = t.c == 0;
    const float uw = static_cast<float>(sideways ? H : W), uh = static_cast<float>(sideways ? W : H);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            float px = static_cast<float>(x) + 0.5f - W * 0.5f, py = H * 0.5f - (static_cast<float>(y) + 0.5f);
            if (mirrored_) px = -px;
            const float qx = px * t.c - py * t.s, qy = px * t.s + py * t.c;
            const Rgb c = scene((qx + uw * 0.5f) / uw, (uh * 0.5f - qy) / uh, uw, uh);
            std::uint8_t* p = &picture_[(static_cast<size_t>(y) * W + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
}

void TestCameraTexture::start() {
    if (playing_) return;
    // A restart reuses the picture. The copy gives frame_ the same size, which the memcpy in
    // update() depends on.
    if (picture_.empty()) {
        paintPicture();
        frame_ = picture_;
    }
    setImageSize(imageWidth_, imageHeight_);
    playing_ = true;
    startedAt_ = -1.0;
    eng::logLine("camera: test camera '" + deviceName() + "' started " + std::to_string(imageWidth_) + "x" +
                 std::to_string(imageHeight_) + " rot=" + std::to_string(rotation_) +
                 " mirror=" + (mirrored_ ? "1" : "0"));
}

void TestCameraTexture::stop() { playing_ = false; }

void TestCameraTexture::update(const eng::Time& time) {
    if (!playing_) return;
    if (startedAt_ < 0.0) startedAt_ = time.time;
    if (time.time - startedAt_ < firstFrameDelay_) return;  // still "opening"
    const int W = imageWidth_, H = imageHeight_;
    // Restoring the whole still picture also erases the disc drawn for the previous frame.
    std::memcpy(frame_.data(), picture_.data(), picture_.size());

    // The marker circles the middle of the upright picture; its place is turned back into the
    // delivered frame the same way as every other pixel.
    const Turn t = turnOf(mirrored_ ? 180 - rotation_ : -rotation_);
    const bool sideways = t.c == 0;
    const float uw = static_cast<float>(sideways ? H : W), uh = static_cast<float>(sideways ? W : H);
    // One circle takes 2 s: at 0.5 s the angle is a quarter turn and the disc is at the top. fmod
    // keeps the value small before it is narrowed to float.
    const float a = static_cast<float>(std::fmod(time.time, 2.0) * 3.14159265358979 * 2.0 / 2.0);
    const float unit = std::min(uw, uh);
    const float qx = std::cos(a) * 0.22f * unit, qy = 0.05f * uh + std::sin(a) * 0.22f * unit;
    float px = qx * t.c + qy * t.s, py = -qx * t.s + qy * t.c;  // the inverse turn
    // paintPicture() flips first and turns second, so the way back turns first and flips second.
    if (mirrored_) px = -px;
    const float cx = px + W * 0.5f, cy = H * 0.5f - py;
    const float r = 0.05f * unit;
    // The box around the disc is clamped to the image, so a disc reaching over an edge writes
    // nothing outside frame_.
    const int x0 = std::max(0, static_cast<int>(cx - r)), x1 = std::min(W - 1, static_cast<int>(cx + r));
    const int y0 = std::max(0, static_cast<int>(cy - r)), y1 = std::min(H - 1, static_cast<int>(cy + r));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
            if (dx * dx + dy * dy > r * r) continue;
            std::uint8_t* p = &frame_[(static_cast<size_t>(y) * W + x) * 4];
            p[0] = 250;
            p[1] = 250;
            p[2] = 250;
        }
    }
    deliver(frame_.data(), W * 4);
}

std::shared_ptr<CameraTexture> TestCameraBackend::open(const std::string& name, int, int, int) {
    const auto& list = config_.testDevices;
    std::string chosen = name;
    // An empty name means the first listed device; with no devices it stays empty, matches nothing
    // and yields the blank texture.
    if (chosen.empty() && !list.empty()) chosen = list.front().name;
    const bool known = std::any_of(list.begin(), list.end(), [&](const CameraDevice& d) { return d.name == chosen; });
    if (!known) {
        eng::logLine("camera: no test camera named '" + chosen + "'; its image stays empty");
        return std::make_shared<BlankCameraTexture>(chosen);
    }
    return std::make_shared<TestCameraTexture>(chosen, config_.testWidth, config_.testHeight, config_.testRotation,
                                               config_.testMirrored, config_.testFirstFrameDelay);
}

}  // namespace plat
