#include "app/frame_loop.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>

// Emscripten's own stack-pointer functions (compiler-rt's stack_ops).
extern "C" {
std::uintptr_t stackSave();
void stackRestore(std::uintptr_t sp);
}
#endif

namespace app {

#ifndef __EMSCRIPTEN__

int runFrameLoop(std::function<bool()> frame, std::function<int()> done) {
    while (frame()) {
    }
    return done();
}

int runOnOwnStack(int (*fn)(void*), void* arg) { return fn(arg); }

#else

namespace {

struct Loop {
    std::function<bool()> frame;
    std::function<int()> done;
};

void tick(void* arg) {
    auto* loop = static_cast<Loop*>(arg);
    if (loop->frame()) return;
    emscripten_cancel_main_loop();
    const int code = loop->done();
    std::fflush(nullptr);
    // The page hears that the run ended (web/loader.js: the trace's end line, "quit" goes back to
    // the page's start).
    EM_ASM({ if (Module["onGameEnd"]) Module["onGameEnd"]($0); }, code);
    delete loop;
}

}  // namespace

int runFrameLoop(std::function<bool()> frame, std::function<int()> done) {
    auto* loop = new Loop{std::move(frame), std::move(done)};
    // 0: the browser's animation frames pace it; true: this call does not return, so the frames
    // of run() below it keep their objects.
    emscripten_set_main_loop_arg(tick, loop, 0, true);
    return 0;  // not reached
}

int runOnOwnStack(int (*fn)(void*), void* arg) {
    constexpr std::size_t kSize = 4u << 20;
    // Never freed: run()'s objects live here for the rest of the page's life.
    auto* stack = static_cast<char*>(std::aligned_alloc(16, kSize));
    if (!stack) return fn(arg);
    const std::uintptr_t before = stackSave();
    stackRestore(reinterpret_cast<std::uintptr_t>(stack + kSize));
    // No object here has a destructor, so the unwinding passes through without a landing pad
    // (one would put the stack pointer back into this stack).
    const int code = fn(arg);
    stackRestore(before);
    return code;
}

#endif

}  // namespace app
