# Compiler and linker flags of Debian package builds, as dpkg-buildflags gives
# them with every hardening feature on (fortify, stack protector, relro,
# bind-now, PIE). They also map the source folder to "." in debug information
# and __FILE__, so that builds in different folders give the same bytes.
if(CMAKE_VERSION VERSION_LESS 3.20)
  message(FATAL_ERROR "EDH_DPKG_BUILDFLAGS needs CMake 3.20 or later (cmake_path)")
endif()
find_program(DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)

# A cross build takes the target's flags: some differ by architecture.
set(host_arch)
if(EDH_DEB_ARCH)
  set(host_arch DEB_HOST_ARCH=${EDH_DEB_ARCH})
endif()
foreach(kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
  # Run in the source folder: that is the folder the path mapping maps.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${host_arch}
            ${DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE EDH_DPKG_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# A build folder outside the sources needs a mapping of its own.
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_dir_inside)
if(NOT binary_dir_inside)
  string(APPEND EDH_DPKG_CPPFLAGS " -ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

string(APPEND CMAKE_C_FLAGS " ${EDH_DPKG_CPPFLAGS} ${EDH_DPKG_CFLAGS}")
# The optimisation level is dpkg-buildflags' (-O2, or -O0 under
# DEB_BUILD_OPTIONS=noopt): the build type's own -O, such as Release's -O3,
# would come later on the command line and win, so it is left out.
if("${EDH_DPKG_CFLAGS} ${EDH_DPKG_CXXFLAGS}" MATCHES "(^| )-O")
  foreach(lang C CXX)
    foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
      string(REGEX REPLACE "(^| )-O[0-9a-z]*" "" CMAKE_${lang}_FLAGS_${config}
             "${CMAKE_${lang}_FLAGS_${config}}")
    endforeach()
  endforeach()
endif()
string(APPEND CMAKE_CXX_FLAGS " ${EDH_DPKG_CPPFLAGS} ${EDH_DPKG_CXXFLAGS}")
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${EDH_DPKG_LDFLAGS}")
endforeach()
