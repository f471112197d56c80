// Linux cameras through V4L2 and libv4l2 (which converts whatever the device sends, YUYV,
// MJPEG and the rest, to RGB24).
//
// Implemented features:
//  [x] Devices: every /dev/video* that captures video, named by its card name (a repeated name
//      gets " (2)", " (3)"...), in device-number order; front facing unless the driver reports
//      a back camera (V4L2_CID_CAMERA_ORIENTATION); the rotation angle from
//      V4L2_CID_CAMERA_SENSOR_ROTATION when the driver has it, else 0. Never mirrored.
//  [x] Capture on a worker thread: open, format negotiation to RGB24 at the requested size (the
//      device's current size when none is asked), the requested frame rate where the driver
//      takes one, memory-mapped streaming with four buffers, or read() for devices without
//      streaming. Frames are converted to RGBA into a double buffer (FrameExchange); the main
//      thread uploads the newest one. Nothing is allocated per frame.
//  [x] Failures never hang or crash the game: a device that cannot be opened or set up, or that
//      vanishes, ends the capture with one log line and keeps the last frame; a device that
//      delivers nothing for two seconds is logged once. stop() ends the thread within a poll
//      period (100 ms) and joins it.
// Limitations:
//  [ ] The device list is read when asked (a camera plugged in later shows at the next listing);
//      no hot-plug events.
//  [ ] Interlaced and multi-planar devices are not handled.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera/camera.h"
#include "platform/camera/frame_exchange.h"

namespace plat {

/// A V4L2 capture device as listed.
struct V4l2Device {
    std::string name;
    std::string path;
    bool isFrontFacing = true;
    int rotation = 0;
};

/// The video capture devices among dir/video* (dir is "/dev" on a real system).
std::vector<V4l2Device> listV4l2Devices(const std::string& dir = "/dev");

class V4l2CameraTexture : public CameraTexture {
public:
    V4l2CameraTexture(std::string name, std::string path, int requestedWidth, int requestedHeight, int requestedFps,
                      int rotation);
    ~V4l2CameraTexture() override;

    void start() override;
    void stop() override;
    /// Started, and the capture has not failed.
    bool isPlaying() const override;
    int videoRotationAngle() const override { return rotation_; }
    void update(const eng::Time& time) override;

    /// Frames the capture thread has handed over so far.
    unsigned long framesCaptured() const { return exchange_.published(); }

private:
    void capture();
    /// Capture thread: a line for the main thread to log at its next update.
    void report(std::string line);

    const std::string path_;
    const int requestedWidth_, requestedHeight_, requestedFps_, rotation_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> failed_{false};
    bool started_ = false;
    FrameExchange exchange_;
    std::mutex reportMutex_;
    std::vector<std::string> reports_;
};

class V4l2Backend : public CameraBackend {
public:
    explicit V4l2Backend(std::string deviceDir = "/dev") : dir_(std::move(deviceDir)) {}
    const std::string& deviceDir() const { return dir_; }
    std::vector<CameraDevice> devices() override;
    std::shared_ptr<CameraTexture> open(const std::string& name, int requestedWidth, int requestedHeight,
                                        int requestedFps) override;

private:
    std::string dir_;
};

}  // namespace plat
