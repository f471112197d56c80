// Counts every heap allocation of the whole process at the malloc level: C and C++ code alike,
// SDL's and the other libraries' included. Under AddressSanitizer through its allocator hooks,
// otherwise by standing in for malloc, calloc and realloc. Include it in exactly one file of a
// test program.
#pragma once

#include <atomic>
#include <cstddef>

#include "support/address_sanitizer.h"

namespace malloc_count {
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
inline void note() {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace malloc_count

#if QUAFFORA_ADDRESS_SANITIZER
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC's runtime has the hooks but ships no header for them (clang's does).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace malloc_count {
inline void onMalloc(const volatile void*, std::size_t) { note(); }
inline void onFree(const volatile void*) {}
inline const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
}  // namespace malloc_count
#else
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);

void* malloc(std::size_t n) {
    malloc_count::note();
    return __libc_malloc(n);
}
void* calloc(std::size_t count, std::size_t size) {
    malloc_count::note();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t n) {
    malloc_count::note();
    return __libc_realloc(p, n);
}
}
#endif
