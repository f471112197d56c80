// Hands camera frames from a capture thread to the main thread through two buffers.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

/// Two RGBA buffers of one size. The capture thread fills the back one outside the lock and
/// swaps it in with publish(); the main thread reads the newest front one under the lock. No
/// allocation once sized; the swap exchanges the buffers, not their pixels.
class FrameExchange {
public:
    /// Capture thread: sizes both buffers for width × height (allocates; call before streaming).
    void resize(int width, int height) {
        std::lock_guard lock(mutex_);
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        front_.assign(bytes, 0);
        back_.assign(bytes, 0);
        width_ = width;
        height_ = height;
        fresh_ = false;
    }
    /// Capture thread: the buffer to write the next frame into (width × height × 4 bytes).
    /// Only the capture thread touches it, and only publish() hands it over.
    std::uint8_t* backBuffer() { return back_.data(); }
    /// Capture thread: the back buffer becomes the newest frame.
    void publish() {
        std::lock_guard lock(mutex_);
        std::swap(front_, back_);
        fresh_ = true;
        ++published_;
    }
    /// Main thread: calls use(rgba, width, height) with the newest frame, under the lock, if one
    /// has come since the last call; true when it did.
    template <class F>
    bool takeNewest(F&& use) {
        std::lock_guard lock(mutex_);
        if (!fresh_ || front_.empty()) return false;
        fresh_ = false;
        use(static_cast<const std::uint8_t*>(front_.data()), width_, height_);
        return true;
    }
    /// Frames published so far.
    unsigned long published() const {
        std::lock_guard lock(mutex_);
        return published_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::uint8_t> front_, back_;
    int width_ = 0, height_ = 0;
    bool fresh_ = false;
    unsigned long published_ = 0;
};

}  // namespace plat
