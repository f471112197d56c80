// The synthetic test camera: a deterministic animated picture with a chosen size, rotation
// angle, mirror flag and device list, for tests, headless runs and machines without a camera.
//
// Implemented features:
//  [x] Any number of listed devices (name and front-facing flag); every one shows the picture.
//  [x] Frames delivered as a device with that rotation and mirror flag would deliver them: the
//      game's correction (turn by the angle, flip a mirrored image) makes the picture upright.
//  [x] A delay from the start to the first frame, or none ever (a camera that opens and sends nothing).
//  [x] The picture: sky at the top, a sun right of the middle, a post with a flag left of it, a tiled floor, and a
//      marker that circles once every two seconds of game clock, so frames are repeatable.
// Limitations:
//  [ ] Frames are made on the main thread at each frame start (no capture thread), at the
//      configured size whatever size is requested, one per game frame whatever rate is asked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/camera/camera.h"

namespace plat {

class TestCameraTexture : public CameraTexture {
public:
    TestCameraTexture(std::string deviceName, int width, int height, int rotation, bool mirrored,
                      double firstFrameDelay = 0.0);

    void start() override;
    void stop() override;
    bool isPlaying() const override { return playing_; }
    int videoRotationAngle() const override { return rotation_; }
    bool videoVerticallyMirrored() const override { return mirrored_; }
    void update(const eng::Time& time) override;

    /// The frame last delivered (width × height × 4 bytes, top row first).
    const std::vector<std::uint8_t>& frame() const { return frame_; }

private:
    void paintPicture();

    int imageWidth_, imageHeight_, rotation_;
    bool mirrored_;
    double firstFrameDelay_;  // game-clock seconds from a start to the first frame
    double startedAt_ = -1.0;  // the game clock at the first update after the start (-1: none yet)
    bool playing_ = false;
    std::vector<std::uint8_t> picture_;  // the still part, made at the first start
    std::vector<std::uint8_t> frame_;    // what the device delivers this frame
};

class TestCameraBackend : public CameraBackend {
public:
    explicit TestCameraBackend(CameraConfig config) : config_(std::move(config)) {}
    std::vector<CameraDevice> devices() override { return config_.testDevices; }
    std::shared_ptr<CameraTexture> open(const std::string& name, int requestedWidth, int requestedHeight,
                                        int requestedFps) override;

private:
    CameraConfig config_;
};

}  // namespace plat
