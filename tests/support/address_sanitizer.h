// QUAFFORA_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, under either compiler: GCC
// defines __SANITIZE_ADDRESS__, clang (before 16) only answers __has_feature(address_sanitizer).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QUAFFORA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUAFFORA_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef QUAFFORA_ADDRESS_SANITIZER
#define QUAFFORA_ADDRESS_SANITIZER 0
#endif
