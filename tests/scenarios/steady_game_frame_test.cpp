// A steady frame of the whole game without its drawing makes no heap allocation at the malloc
// level (C and C++ alike: Box2D, SQLite and SDL included), counted through the address
// sanitizer's allocator hooks: the Game scene with eleven things afloat in a swayed glass.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "support/address_sanitizer.h"
#include "support/game_engine.h"

#if QUAFFORA_ADDRESS_SANITIZER
// The sanitizer runtime's own entry point (its header ships with clang only; g++ links the same
// runtime): every malloc and free of the process calls the hooks.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#define QUAFFORA_MALLOC_HOOKS 1
#endif

namespace {

#if QUAFFORA_MALLOC_HOOKS
std::atomic<bool> counting{false};
std::atomic<long> mallocs{0};

void onMalloc(const volatile void*, size_t) {
    if (counting.load(std::memory_order_relaxed)) mallocs.fetch_add(1, std::memory_order_relaxed);
}
void onFree(const volatile void*) {}
#endif

TEST(SteadyGameFrame, WithoutDrawingMakesNoHeapAllocation) {
#if !QUAFFORA_MALLOC_HOOKS
    GTEST_SKIP() << "counts through the address sanitizer's allocator hooks; this build has none";
#else
    game_engine::GameEngine game(QUAFFORA_TEST_BINARY_DIR, 0);
    ASSERT_TRUE(game.ok()) << game.error;
    game.frames(240);  // poured, so things can go in
    ASSERT_EQ(game.dropThings(11), 11);
    game.engine.setDrawing(false);
    game.frames(240);  // landed, afloat, a full sway: every buffer has reached its size

    ASSERT_NE(__sanitizer_install_malloc_and_free_hooks(onMalloc, onFree), 0);
    counting = true;
    std::free(std::malloc(16));  // the hooks see C allocations: so a zero below means none
    counting = false;
    ASSERT_EQ(mallocs.load(), 1);
    mallocs = 0;
    counting = true;
    game.frames(240);
    counting = false;
    EXPECT_EQ(mallocs.load(), 0) << "heap allocations in 240 frames";
#endif
}

}  // namespace
