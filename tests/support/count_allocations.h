// Counts heap allocations through the global allocator, for tests of steady frames and steps.
// Include it in exactly one file of a test program: it replaces operator new and delete there.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace alloc_count {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
}  // namespace alloc_count

void* operator new(std::size_t n) {
    if (alloc_count::counting.load(std::memory_order_relaxed))
        alloc_count::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Not inlined: an optimised build that inlines them sees free() on memory from `new` and, with
// -Wmismatched-new-delete, calls the pair mismatched although both are these replacements.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
