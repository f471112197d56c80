// Writes a live session's input as a scenario: the seed, the picture's size, every frame's length,
// the accelerometer reading whenever it changes, and every pointer and key event as the input
// layer applied it. Played back with --scenario, it drives the game through the same frames.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/math.h"

namespace eng {
class Input;
}

namespace app {

class SessionRecorder {
public:
    SessionRecorder() = default;
    ~SessionRecorder();
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    /// Creates the file and writes the run's seed; false with a reason when it cannot.
    bool open(const std::string& path, uint32_t seed, std::string& error);
    bool isOpen() const { return file_ != nullptr; }

    /// After a frame that started at game clock t and lasted dt, with a picture of viewW×viewH:
    /// writes what that frame took in.
    void frame(double t, float dt, int viewW, int viewH, const eng::Input& input);
    /// Ends the scenario with a quit after the last frame written, and closes the file.
    void finish();

private:
    void step(double t, const char* body);
    void close();

    static constexpr const char* kEnd = "\n]\n";
    std::FILE* file_ = nullptr;
    std::string path_;
    bool first_ = true;
    bool closed_ = false;  // the file ends with the array's closing bracket
    bool wroteFrame_ = false;
    double lastT_ = 0.0;
    eng::Vec2 mouseAt_{};  // where the mouse was last seen: a wheel turn is replayed there
    int viewW_ = 0, viewH_ = 0;
    bool haveReading_ = false;
    eng::Vec3 reading_{};
};

}  // namespace app
