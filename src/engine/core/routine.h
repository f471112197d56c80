// Stepped routines: C++20 coroutines that wait for the next frame or for game-clock seconds.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace eng {

class Engine;

/// What a suspended routine waits for before the scheduler resumes it.
struct RoutineWait {
    enum class Kind { None, NextFrame, Seconds } kind = Kind::None;
    uint64_t afterFrame = 0;  // NextFrame: resume in a frame later than this one
    double until = 0.0;       // Seconds: resume once the game clock reaches this
};

/// The return type of a stepped routine: `Routine fade() { co_await seconds(0.3f); ... }`.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;
        Engine* engine = nullptr;  // the engine whose clock the routine waits on, set when it starts
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    /// Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

/// Awaitable: resume in the next frame's routine pass.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Awaitable: resume once the game clock has advanced by the given seconds.
struct SecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

inline NextFrameAwaiter nextFrame() { return {}; }
inline SecondsAwaiter seconds(float s) { return {s}; }

}  // namespace eng
