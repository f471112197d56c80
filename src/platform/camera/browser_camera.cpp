/*
 * Polls the page for camera frames and hands them to the engine texture. start opens a stream and
 * keeps its handle, each update copies a waiting frame into frame_ and delivers it, and stop gives
 * the handle back. The backend lists the page's cameras and makes textures that open nothing until
 * started.
 */
#include "platform/camera/browser_camera.h"

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

// web/library_quaffora.js
extern "C" {
void quaffora_web_camera_enumerate();
char* quaffora_web_camera_devices();  // JSON [[name, front], ...], malloc'd
int quaffora_web_camera_open(const char* name, int width, int height);
void quaffora_web_camera_close(int handle);
// 1: a new frame in `into`; 0: none yet; -1: the image is size[0] × size[1], more than capacity.
int quaffora_web_camera_frame(int handle, std::uint8_t* into, int capacity, int* size);
}

namespace plat {

BrowserCameraTexture::BrowserCameraTexture(std::string name, int requestedWidth, int requestedHeight)
    : CameraTexture(std::move(name)), requestedWidth_(requestedWidth), requestedHeight_(requestedHeight) {}

BrowserCameraTexture::~BrowserCameraTexture() { stop(); }

void BrowserCameraTexture::start() {
    // A second open would overwrite the handle, and the first stream could never be closed.
    if (playing_) return;
    handle_ = quaffora_web_camera_open(deviceName().c_str(), requestedWidth_, requestedHeight_);
    playing_ = true;
    eng::logLine("camera: browser camera '" + (deviceName().empty() ? std::string("back") : deviceName()) +
                 "' asked for");
}

void BrowserCameraTexture::stop() {
    if (handle_) quaffora_web_camera_close(handle_);
    // Cleared so that a repeated stop, such as the destructor's, closes nothing twice.
    handle_ = 0;
    playing_ = false;
}

void BrowserCameraTexture::update(const eng::Time&) {
    if (!playing_ || !handle_) return;
    // The buffer starts empty, so the first image is reported as too large and its size arrives in
    // size_.
    int got = quaffora_web_camera_frame(handle_, frame_.data(), static_cast<int>(frame_.size()), size_);
    if (got < 0) {  // a new size: the only time the buffer grows
        // Four bytes per pixel: 640 × 480 needs 1,228,800.
        frame_.assign(static_cast<size_t>(size_[0]) * static_cast<size_t>(size_[1]) * 4, 0);
        setImageSize(size_[0], size_[1]);
        // Asks again at once, so the frame that revealed the size can still be shown in this
        // update.
        got = quaffora_web_camera_frame(handle_, frame_.data(), static_cast<int>(frame_.size()), size_);
    }
    if (got > 0) deliver(frame_.data(), size_[0] * 4);
}

// enumerateDevices answers asynchronously, so the list is asked for as early as possible.
BrowserCameraBackend::BrowserCameraBackend() { quaffora_web_camera_enumerate(); }

std::vector<CameraDevice> BrowserCameraBackend::devices() {
    std::vector<CameraDevice> out;
    char* text = quaffora_web_camera_devices();
    // With exceptions off, malformed text gives a value that is no array, and the list stays
    // empty.
    const nlohmann::json list = nlohmann::json::parse(text, nullptr, false);
    std::free(text);
    if (!list.is_array()) return out;
    // Entries that aren't a name and a boolean are skipped.
    for (const auto& d : list)
        if (d.is_array() && d.size() == 2 && d[0].is_string() && d[1].is_boolean())
            out.push_back({d[0].get<std::string>(), d[1].get<bool>()});
    return out;
}

// The requested frame rate is ignored.
std::shared_ptr<CameraTexture> BrowserCameraBackend::open(const std::string& name, int requestedWidth,
                                                          int requestedHeight, int) {
    return std::make_shared<BrowserCameraTexture>(name, requestedWidth, requestedHeight);
}

}  // namespace plat
