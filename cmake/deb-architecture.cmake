# EDH_DEB_ARCH: in a cross build, Debian's name of the target's architecture
# (arm64, armhf), from the GNU triplet. The packages are named for it and
# dpkg-buildflags gives its flags; a native build leaves it empty, and the
# host's is taken.
set(EDH_DEB_ARCH "")
if(CMAKE_CROSSCOMPILING)
  if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(EDH_DEB_ARCH ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  else()
    execute_process(
      COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_TARGET_ARCH
      OUTPUT_VARIABLE EDH_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT EDH_DEB_ARCH)
    message(WARNING "No Debian architecture for ${CMAKE_LIBRARY_ARCHITECTURE}: "
                    "set CPACK_DEBIAN_PACKAGE_ARCHITECTURE")
  endif()
endif()
