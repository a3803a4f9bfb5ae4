# Cross build for 64-bit Arm Linux (Debian's arm64) with g++-aarch64-linux-gnu,
# against Debian's arm64 packages or a sysroot (-DCMAKE_SYSROOT=...); tests run
# under qemu-aarch64-static. See "Cross-compiling" in doc/integrating.md.
set(EDH_CROSS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-gnu.cmake)
