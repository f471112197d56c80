// The browser's cameras (the web build): getUserMedia's video, the device list from
// enumerateDevices. The page draws each new video frame into a WebGL texture of its own and reads
// the pixels straight into this texture's buffer (no allocation per frame; the buffer changes
// only with the image size). The default camera is the back one (facingMode "environment").
#pragma once

#include <cstdint>
#include <vector>

#include "platform/camera/camera.h"

namespace plat {

class BrowserCameraTexture : public CameraTexture {
public:
    BrowserCameraTexture(std::string name, int requestedWidth, int requestedHeight);
    ~BrowserCameraTexture() override;
    void start() override;
    void stop() override;
    bool isPlaying() const override { return playing_; }
    void update(const eng::Time& time) override;

private:
    int handle_ = 0;  // the page's stream, 0 when none is open
    int requestedWidth_, requestedHeight_;
    bool playing_ = false;
    std::vector<std::uint8_t> frame_;
    int size_[2] = {0, 0};
};

class BrowserCameraBackend : public CameraBackend {
public:
    BrowserCameraBackend();
    std::vector<CameraDevice> devices() override;
    std::shared_ptr<CameraTexture> open(const std::string& name, int requestedWidth, int requestedHeight,
                                        int requestedFps) override;
};

}  // namespace plat
