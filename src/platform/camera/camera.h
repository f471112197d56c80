// The device camera service: the list of cameras and live camera textures, behind an interface
// that an Android build implements with its own camera API.
//
// Implemented features:
//  [x] The list of devices, each with its name and front-facing flag, in the platform's order.
//  [x] A camera texture created for a device name (empty: the default camera, the first listed)
//      with a requested size and frame rate (0: the device's own); start, stop, playing.
//  [x] Width and height of the image in pixels (16 × 16 until the device has told its size),
//      rotation angle in degrees and vertically-mirrored flag.
//  [x] Frames reach one streaming engine texture per camera texture on the main thread, at the
//      start of every frame, without allocating; the texture object stays the same for the
//      camera texture's life, also when the image size changes.
//  [x] The number of frames delivered, so the game can tell a camera that sends nothing.
//  [x] Backends: V4L2 cameras (v4l2_camera.h), a synthetic test camera (test_camera.h), none.
// Limitations:
//  [ ] A name that no device has gives a texture that never delivers (and a log line); the
//      platform does not fall back to another camera.
//  [ ] No focus, exposure, torch or still-picture controls.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/sprite.h"

namespace plat {

/// One camera as the platform lists it.
struct CameraDevice {
    std::string name;
    bool isFrontFacing = false;
    bool operator==(const CameraDevice&) const = default;
};

/// A live camera image. Main thread only (the capture itself may run on a thread of its own).
class CameraTexture {
public:
    /// The size a camera texture reports before its device has told its own.
    static constexpr int kUnknownSize = 16;

    explicit CameraTexture(std::string deviceName);
    virtual ~CameraTexture();
    CameraTexture(const CameraTexture&) = delete;
    CameraTexture& operator=(const CameraTexture&) = delete;

    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    /// Degrees the image must be turned clockwise to stand upright.
    virtual int videoRotationAngle() const { return 0; }
    /// The rows arrive bottom first.
    virtual bool videoVerticallyMirrored() const { return false; }
    /// Brings the newest frame into texture() (the Cameras system calls it at each frame start).
    virtual void update(const eng::Time& time) = 0;

    int width() const { return width_; }
    int height() const { return height_; }
    /// Frames brought into texture() since this camera texture was made (0: none has come yet).
    int framesDelivered() const { return framesDelivered_; }
    const std::string& deviceName() const { return deviceName_; }
    /// The engine texture that shows the image: the same object for the camera texture's life
    /// (empty without a display). Transparent until the first frame.
    const std::shared_ptr<eng::Texture>& texture() const { return texture_; }
    /// Makes the texture on a display's renderer, once (the camera service does it for its engine's display).
    void bindDisplay(const eng::Display* display);

protected:
    /// Makes the image width × height: the reported size and the texture's (which allocates
    /// only when the size changes).
    void setImageSize(int width, int height);
    /// Shows one frame of the image's size (rows `pitch` bytes apart) and counts it.
    void deliver(const std::uint8_t* rgba, int pitch);

private:
    std::string deviceName_;
    std::shared_ptr<eng::Texture> texture_;
    int width_ = kUnknownSize, height_ = kUnknownSize;
    int framesDelivered_ = 0;
};

/// A camera texture that never delivers a frame: no device, or no device of that name.
class BlankCameraTexture : public CameraTexture {
public:
    using CameraTexture::CameraTexture;
    void start() override { playing_ = true; }
    void stop() override { playing_ = false; }
    bool isPlaying() const override { return playing_; }
    void update(const eng::Time&) override {}

private:
    bool playing_ = false;
};

/// Where the cameras come from.
class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual std::vector<CameraDevice> devices() = 0;
    /// A new, stopped camera texture for the named device (empty: the default camera).
    virtual std::shared_ptr<CameraTexture> open(const std::string& name, int requestedWidth, int requestedHeight,
                                                int requestedFps) = 0;
};

/// The camera service of one engine: add it as a system; components reach it with of().
class Cameras : public eng::EngineSystem {
public:
    explicit Cameras(std::unique_ptr<CameraBackend> backend);
    ~Cameras() override;

    /// The engine's camera service, or nullptr when it has none.
    static Cameras* of(const eng::Engine& engine);

    std::vector<CameraDevice> devices() const;
    /// A new, stopped camera texture. Size and frame rate 0 ask for the device's own.
    std::shared_ptr<CameraTexture> createTexture(const std::string& deviceName = {}, int requestedWidth = 0,
                                                 int requestedHeight = 0, int requestedFps = 0);
    /// Camera textures that still exist (playing or not).
    int liveTextures() const;

    void onAdded(eng::Engine& engine) override { engine_ = &engine; }
    /// Uploads the newest frame of every camera texture.
    void onFrameBegin(eng::Engine& engine) override;

private:
    eng::Engine* engine_ = nullptr;
    std::unique_ptr<CameraBackend> backend_;
    std::vector<std::weak_ptr<CameraTexture>> textures_;
};

/// Which cameras a run uses (--camera, --camera-devices).
struct CameraConfig {
    enum class Mode { Auto, V4l2, Test, None };
    Mode mode = Mode::Auto;
    // The test camera's image and devices.
    int testWidth = 640, testHeight = 480;
    int testRotation = 0;
    bool testMirrored = false;
    /// Game-clock seconds from the test camera's start to its first frame; infinity: it never sends one.
    double testFirstFrameDelay = 0.0;
    std::vector<CameraDevice> testDevices{{"Test Camera", false}};
};

/// Parses "auto", "v4l2", "none" or "test[:WxH][:rot=0|90|180|270][:mirror=0|1][:delay=S|never]" into config
/// (keeping its devices); false with a one-line reason.
bool parseCameraMode(std::string_view text, CameraConfig& config, std::string& error);
/// Parses "back A,front B,back C" (a facing word, a blank, a name) into config's test devices.
bool parseCameraDevices(std::string_view text, CameraConfig& config, std::string& error);

/// The backend for a configuration. Auto uses V4L2 when a camera is there and otherwise none,
/// saying so in one log line.
std::unique_ptr<CameraBackend> makeCameraBackend(const CameraConfig& config);

}  // namespace plat
