# A cross build runs the target's programs, the tests among them, under
# qemu's user-mode emulator, started by CMake and by the tests themselves
# (CMAKE_CROSSCOMPILING_EMULATOR), so that no binfmt_misc entry is needed.
# Set here rather than in a toolchain file: Debian's package builds configure
# cross builds without one. A given CMAKE_CROSSCOMPILING_EMULATOR is kept.
#
# The emulator is a static one: the tests preload target libraries into the
# tool, which a dynamically linked emulator's own loader would try, and
# complain, to load too. It takes the target's dynamic loader and libraries
# from the sysroot, or, for Debian multiarch, from the host's own tree, where
# libc6:<arch> put them; not from the cross compiler's /usr/<triplet>, whose
# loader is another build than the multiarch C library it then finds (the
# pair crashes or hangs in forked children).
if(CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  set(qemu_cpu aarch64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  set(qemu_cpu arm)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i.86$")
  set(qemu_cpu i386)
else()
  set(qemu_cpu ${CMAKE_SYSTEM_PROCESSOR})
endif()
find_program(EDH_CROSS_EMULATOR NAMES qemu-${qemu_cpu}-static
             DOC "User-mode emulator that runs the target's programs on the host")
if(EDH_CROSS_EMULATOR)
  if(CMAKE_SYSROOT)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${EDH_CROSS_EMULATOR};-L;${CMAKE_SYSROOT}")
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${EDH_CROSS_EMULATOR};-L;/")
  endif()
elseif(EDH_TESTS)
  message(FATAL_ERROR "The tests of this cross build run under qemu-${qemu_cpu}-static, which is "
                      "not installed: install qemu-user-static, or configure with -DEDH_TESTS=OFF "
                      "(in a package build: DEB_BUILD_OPTIONS=nocheck).")
endif()
