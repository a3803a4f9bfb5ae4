# Cross build for 32-bit Arm Linux with hardware floating point (Debian's
# armhf) with g++-arm-linux-gnueabihf, against Debian's armhf packages or a
# sysroot (-DCMAKE_SYSROOT=...); tests run under qemu-arm-static. See
# "Cross-compiling" in doc/integrating.md.
set(EDH_CROSS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
