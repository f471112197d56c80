#include "platform/camera/camera.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

#include "engine/core/log.h"
#include "platform/camera/test_camera.h"
#ifdef __EMSCRIPTEN__
#include "platform/camera/browser_camera.h"
#else
#include "platform/camera/v4l2_camera.h"
#endif

namespace plat {

// ------------------------------------------------------------------------------ CameraTexture

CameraTexture::CameraTexture(std::string deviceName) : deviceName_(std::move(deviceName)) {}

void CameraTexture::bindDisplay(const eng::Display* display) {
    if (!texture_) texture_ = eng::Texture::createStreaming(display, width_, height_);
}

CameraTexture::~CameraTexture() = default;

void CameraTexture::deliver(const std::uint8_t* rgba, int pitch) {
    if (texture_) texture_->updatePixels(rgba, pitch);
    ++framesDelivered_;
}

void CameraTexture::setImageSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    if (texture_) texture_->resizeStreaming(width, height);
}

// ------------------------------------------------------------------------------------ Cameras

Cameras::Cameras(std::unique_ptr<CameraBackend> backend) : backend_(std::move(backend)) {}

Cameras::~Cameras() = default;

Cameras* Cameras::of(const eng::Engine& engine) { return engine.system<Cameras>(); }

std::vector<CameraDevice> Cameras::devices() const { return backend_ ? backend_->devices() : std::vector<CameraDevice>{}; }

std::shared_ptr<CameraTexture> Cameras::createTexture(const std::string& deviceName, int requestedWidth,
                                                      int requestedHeight, int requestedFps) {
    std::shared_ptr<CameraTexture> t =
        backend_ ? backend_->open(deviceName, requestedWidth, requestedHeight, requestedFps) : nullptr;
    if (!t) t = std::make_shared<BlankCameraTexture>(deviceName);
    if (engine_) t->bindDisplay(engine_->display());
    std::erase_if(textures_, [](const std::weak_ptr<CameraTexture>& w) { return w.expired(); });
    textures_.push_back(t);
    return t;
}

int Cameras::liveTextures() const {
    return static_cast<int>(std::count_if(textures_.begin(), textures_.end(),
                                          [](const std::weak_ptr<CameraTexture>& w) { return !w.expired(); }));
}

void Cameras::onFrameBegin(eng::Engine& engine) {
    for (const std::weak_ptr<CameraTexture>& w : textures_)
        if (std::shared_ptr<CameraTexture> t = w.lock()) t->update(engine.time());
}

// ------------------------------------------------------------------------------ configuration

namespace {

bool parseInt(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Seconds as plain decimals ("1.5"), or "never".
bool parseDelay(std::string_view s, double& out) {
    if (s == "never") {
        out = std::numeric_limits<double>::infinity();
        return true;
    }
    if (s.empty() || s.size() > 16 || s.find_first_not_of("0123456789.") != std::string_view::npos) return false;
    const std::string text(s);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !(v >= 0.0 && v <= 3600.0)) return false;
    out = v;
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
}

}  // namespace

bool parseCameraMode(std::string_view text, CameraConfig& config, std::string& error) {
    const std::string_view head = text.substr(0, text.find(':'));
    if (text == "auto") {
        config.mode = CameraConfig::Mode::Auto;
        return true;
    }
    if (text == "v4l2") {
        config.mode = CameraConfig::Mode::V4l2;
        return true;
    }
    if (text == "none") {
        config.mode = CameraConfig::Mode::None;
        return true;
    }
    if (head != "test") {
        error = "--camera needs auto, v4l2, none or test[:WxH][:rot=N][:mirror=0|1][:delay=S|never], not '" +
                std::string(text) + "'";
        return false;
    }
    CameraConfig c = config;
    c.mode = CameraConfig::Mode::Test;
    std::string_view rest = text.substr(head.size());
    while (!rest.empty()) {
        rest.remove_prefix(1);  // the ':'
        const std::string_view part = rest.substr(0, rest.find(':'));
        rest.remove_prefix(part.size());
        const size_t x = part.find('x');
        if (part.starts_with("rot=")) {
            int r = 0;
            if (!parseInt(part.substr(4), r) || (r != 0 && r != 90 && r != 180 && r != 270)) {
                error = "--camera test: rot= takes 0, 90, 180 or 270, not '" + std::string(part.substr(4)) + "'";
                return false;
            }
            c.testRotation = r;
        } else if (part == "mirror=0" || part == "mirror=1") {
            c.testMirrored = part.back() == '1';
        } else if (part.starts_with("delay=")) {
            if (!parseDelay(part.substr(6), c.testFirstFrameDelay)) {
                error = "--camera test: delay= takes seconds from 0 to 3600 or never, not '" + std::string(part.substr(6)) + "'";
                return false;
            }
        } else if (x != std::string_view::npos && parseInt(part.substr(0, x), c.testWidth) &&
                   parseInt(part.substr(x + 1), c.testHeight) && c.testWidth >= 2 && c.testHeight >= 2 &&
                   c.testWidth <= 4096 && c.testHeight <= 4096) {
        } else {
            error = "--camera test: '" + std::string(part) + "' is not WxH (2 to 4096), rot=N, mirror=0|1 or delay=S";
            return false;
        }
    }
    config = c;
    return true;
}

bool parseCameraDevices(std::string_view text, CameraConfig& config, std::string& error) {
    std::vector<CameraDevice> list;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view item = trim(text.substr(0, comma));
        const size_t blank = item.find(' ');
        const std::string_view facing = item.substr(0, blank);
        const std::string_view name = blank == std::string_view::npos ? std::string_view{} : trim(item.substr(blank));
        if ((facing != "back" && facing != "front") || name.empty()) {
            error = "--camera-devices needs \"back NAME,front NAME,...\", not '" + std::string(item) + "'";
            return false;
        }
        list.push_back({std::string(name), facing == "front"});
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    config.testDevices = std::move(list);
    return true;
}

namespace {

// No camera at all: nothing listed, and every texture stays empty.
class NoCameraBackend : public CameraBackend {
public:
    std::vector<CameraDevice> devices() override { return {}; }
    std::shared_ptr<CameraTexture> open(const std::string& name, int, int, int) override {
        return std::make_shared<BlankCameraTexture>(name);
    }
};

}  // namespace

std::unique_ptr<CameraBackend> makeCameraBackend(const CameraConfig& config) {
    switch (config.mode) {
        case CameraConfig::Mode::Test: return std::make_unique<TestCameraBackend>(config);
        case CameraConfig::Mode::None: return std::make_unique<NoCameraBackend>();
#ifdef __EMSCRIPTEN__
        // A web page has the browser's cameras only.
        case CameraConfig::Mode::V4l2:
        case CameraConfig::Mode::Auto: return std::make_unique<BrowserCameraBackend>();
    }
    return nullptr;
#else
        case CameraConfig::Mode::V4l2: return std::make_unique<V4l2Backend>();
        case CameraConfig::Mode::Auto: break;
    }
    auto v4l2 = std::make_unique<V4l2Backend>();
    if (v4l2->devices().empty()) {
        eng::logLine("camera: no video capture device under " + v4l2->deviceDir() +
                     "; the camera background stays empty (--camera test shows a test picture)");
        return std::make_unique<NoCameraBackend>();
    }
    return v4l2;
#endif
}

}  // namespace plat
