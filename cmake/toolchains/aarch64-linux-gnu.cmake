# Cross-compiles for 64-bit Arm Linux (a phone's CPU) with Debian's aarch64-linux-gnu compilers.
# The arm64 libraries come either from multiarch (/usr/lib/aarch64-linux-gnu on this machine) or,
# when QUAFFORA_AARCH64_SYSROOT names a folder, from a sysroot unpacked there (scripts/cross-test
# decides which). Programs built here run under qemu-aarch64, which is also what CTest runs
# tests and test discovery with.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(QUAFFORA_AARCH64_SYSROOT "$ENV{QUAFFORA_AARCH64_SYSROOT}" CACHE PATH
    "Folder holding an unpacked arm64 Debian sysroot; empty for multiarch")
# try_compile projects read this file again and must see the same choice.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUAFFORA_AARCH64_SYSROOT)

find_program(QUAFFORA_QEMU_AARCH64 qemu-aarch64 REQUIRED)
if(QUAFFORA_AARCH64_SYSROOT)
  set(CMAKE_SYSROOT "${QUAFFORA_AARCH64_SYSROOT}")
  # Headers, libraries and CMake packages only from the sysroot; programs (rsvg-convert, the host
  # compiler for build-time tools) from this machine.
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  # -L: the dynamic loader and every absolute path the program opens are looked up in the
  # sysroot first, so the arm64 libraries are found without touching this machine's.
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QUAFFORA_QEMU_AARCH64};-L;${QUAFFORA_AARCH64_SYSROOT}")
  # pkg-config reads only the sysroot's arm64 .pc files and prefixes their paths with it.
  set(ENV{PKG_CONFIG_LIBDIR} "${QUAFFORA_AARCH64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${QUAFFORA_AARCH64_SYSROOT}/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QUAFFORA_AARCH64_SYSROOT}")
else()
  # Multiarch: the loader is /lib/ld-linux-aarch64.so.1 and the libraries sit beside the amd64 ones.
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
  set(CMAKE_CROSSCOMPILING_EMULATOR "${QUAFFORA_QEMU_AARCH64}")
endif()
