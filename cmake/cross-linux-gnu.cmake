# Shared part of the cross toolchain files: a GNU/Linux target named by
# EDH_CROSS_TRIPLET, built with Debian's cross compilers, against either
#
#   - a vendor sysroot (-DCMAKE_SYSROOT=/path): headers, libraries and .pc
#     files are taken from there only;
#   - Debian's multiarch packages of the target (libglib2.0-dev:arm64 and the
#     like, no sysroot): the target's files in /usr/lib/<triplet> and
#     /usr/include.
#
# Set by the including file: EDH_CROSS_TRIPLET, CMAKE_SYSTEM_PROCESSOR. The
# project itself runs the target's programs under qemu
# (cmake/cross-emulator.cmake).
set(CMAKE_SYSTEM_NAME Linux)
# The multiarch folder name; also tells find_library() and find_package() to
# look in lib/<triplet> first.
set(CMAKE_LIBRARY_ARCHITECTURE ${EDH_CROSS_TRIPLET})

# Compilers may be given on the command line (a vendor's, for instance).
if(NOT CMAKE_C_COMPILER)
  set(CMAKE_C_COMPILER ${EDH_CROSS_TRIPLET}-gcc)
endif()
if(NOT CMAKE_CXX_COMPILER)
  set(CMAKE_CXX_COMPILER ${EDH_CROSS_TRIPLET}-g++)
endif()

# Programs always come from the host. With a sysroot, libraries, headers and
# CMake packages come from the sysroot only; without one, the library
# architecture above keeps the searches on the target's multiarch folders.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
if(CMAKE_SYSROOT)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endif()

# pkg-config reads the target's .pc files only, never the host's. With a
# sysroot it also prefixes the paths the .pc files give with it.
# PKG_CONFIG_PATH, when set, is still searched first: a way to add a folder
# such as a staging install of the platform's libraries.
if(CMAKE_SYSROOT)
  set(ENV{PKG_CONFIG_LIBDIR}
      "${CMAKE_SYSROOT}/usr/lib/${EDH_CROSS_TRIPLET}/pkgconfig:${CMAKE_SYSROOT}/usr/lib/pkgconfig:${CMAKE_SYSROOT}/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${CMAKE_SYSROOT}")
else()
  set(ENV{PKG_CONFIG_LIBDIR}
      "/usr/lib/${EDH_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig")
  unset(ENV{PKG_CONFIG_SYSROOT_DIR})
endif()

# Installs use the target's multiarch library folder, as Debian's own
# packages of the target do (GNUInstallDirs picks it only for native builds).
set(CMAKE_INSTALL_LIBDIR "lib/${EDH_CROSS_TRIPLET}" CACHE PATH "Object code libraries")
