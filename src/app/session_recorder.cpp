#include "app/session_recorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "app/scenario.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

namespace app {

SessionRecorder::~SessionRecorder() { finish(); }

bool SessionRecorder::open(const std::string& path, uint32_t seed, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the recording '" + path + "': " + std::strerror(errno);
        return false;
    }
    path_ = path;
    std::fputs("[\n", file_);
    char body[64];
    std::snprintf(body, sizeof body, "\"seed\": %u", seed);
    step(0.0, body);
    close();
    return true;
}

// Ends the array after every frame and reopens it for the next step: the file on disk is a whole
// scenario at every frame, so a run killed at any moment replays up to that frame.
void SessionRecorder::close() {
    if (closed_) return;
    std::fputs(kEnd, file_);
    std::fflush(file_);
    closed_ = true;
}

void SessionRecorder::step(double t, const char* body) {
    if (closed_) {
        std::fseek(file_, -static_cast<long>(std::strlen(kEnd)), SEEK_END);
        closed_ = false;
    }
    // %.17g reads back as the same double, so a step falls due on the very frame it came from.
    std::fprintf(file_, "%s{\"at\": %.17g, %s}", first_ ? "" : ",\n", t, body);
    first_ = false;
}

void SessionRecorder::frame(double t, float dt, int viewW, int viewH, const eng::Input& input) {
    if (!file_) return;
    char body[160];
    if (viewW != viewW_ || viewH != viewH_) {
        viewW_ = viewW;
        viewH_ = viewH;
        std::snprintf(body, sizeof body, "\"view\": [%d, %d]", viewW, viewH);
        step(t, body);
    }
    // The game caps a frame at a third of a second itself; a longer stall means the same.
    std::snprintf(body, sizeof body, "\"dt\": %.9g", static_cast<double>(std::min(dt, 1.f)));
    step(t, body);
    const eng::Vec3 g = input.acceleration();
    if (!haveReading_ || g.x != reading_.x || g.y != reading_.y || g.z != reading_.z) {
        haveReading_ = true;
        reading_ = g;
        // A faulty sensor's reading that JSON cannot hold is written by name, as scenarios give it.
        char xyz[3][24];
        const float parts[3] = {g.x, g.y, g.z};
        for (int k = 0; k < 3; ++k) {
            const float c = parts[k];
            if (std::isnan(c)) std::snprintf(xyz[k], sizeof xyz[k], "\"nan\"");
            else if (std::isinf(c)) std::snprintf(xyz[k], sizeof xyz[k], c > 0 ? "\"inf\"" : "\"-inf\"");
            else std::snprintf(xyz[k], sizeof xyz[k], "%.9g", static_cast<double>(c));
        }
        std::snprintf(body, sizeof body, "\"accel\": [%s, %s, %s]", xyz[0], xyz[1], xyz[2]);
        step(t, body);
    }
    using Kind = eng::InputEvent::Kind;
    for (const eng::InputEvent& e : input.appliedEvents()) {
        const double x = e.px.x, y = e.px.y;
        // The input layer takes no such point; should one come, it is not written as text that no
        // JSON reader takes.
        if (!std::isfinite(x) || !std::isfinite(y)) continue;
        switch (e.kind) {
            case Kind::Key:
                std::snprintf(body, sizeof body, "\"%s\": \"%s\"", e.down ? "keyDown" : "keyUp", keyName(e.key));
                break;
            case Kind::MouseButton:
                mouseAt_ = e.px;
                std::snprintf(body, sizeof body, "\"pointer\": \"%s\", \"mouse\": true, \"button\": %d, \"pos\": [%.9g, %.9g]",
                              e.down ? "down" : "up", e.id, x, y);
                break;
            case Kind::MouseMove:
                mouseAt_ = e.px;
                std::snprintf(body, sizeof body, "\"pointer\": \"move\", \"mouse\": true, \"pos\": [%.9g, %.9g]", x, y);
                break;
            case Kind::Touch: {
                const char* phase = e.phase == eng::TouchPhase::Began   ? "down"
                                    : e.phase == eng::TouchPhase::Ended  ? "up"
                                    : e.phase == eng::TouchPhase::Canceled ? "cancel"
                                                                           : "move";
                std::snprintf(body, sizeof body, "\"pointer\": \"%s\", \"finger\": %d, \"pos\": [%.9g, %.9g]", phase,
                              e.id, x, y);
                break;
            }
            case Kind::Wheel:
                std::snprintf(body, sizeof body, "\"wheel\": {\"point\": [%.9g, %.9g], \"x\": %.9g, \"y\": %.9g}",
                              static_cast<double>(mouseAt_.x), static_cast<double>(mouseAt_.y), x, y);
                break;
        }
        step(t, body);
    }
    lastT_ = t;
    wroteFrame_ = true;
    close();
}

void SessionRecorder::finish() {
    if (!file_) return;
    if (wroteFrame_) step(lastT_, "\"quit\": true");
    close();
    const bool failed = std::ferror(file_) != 0;
    if (std::fclose(file_) != 0 || failed) eng::logLine("record: writing '" + path_ + "' failed");
    file_ = nullptr;
}

}  // namespace app
