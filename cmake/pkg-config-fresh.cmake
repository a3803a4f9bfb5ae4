# pkg_check_modules() keeps its results, and the libraries it found, in the
# cache: reconfigured with another PKG_CONFIG_PATH or sysroot, a build folder
# would go on linking the libraries of the first search. What the searches
# depend on is recorded; when it changes, the earlier results are dropped and
# every search runs again.
set(pkg_config_setting
    "PKG_CONFIG_PATH=$ENV{PKG_CONFIG_PATH}"
    "PKG_CONFIG_LIBDIR=$ENV{PKG_CONFIG_LIBDIR}"
    "PKG_CONFIG_SYSROOT_DIR=$ENV{PKG_CONFIG_SYSROOT_DIR}"
    "CMAKE_SYSROOT=${CMAKE_SYSROOT}"
    "CMAKE_PREFIX_PATH=${CMAKE_PREFIX_PATH}")
if(DEFINED EDH_PKG_CONFIG_SETTING AND NOT EDH_PKG_CONFIG_SETTING STREQUAL pkg_config_setting)
  message(STATUS "pkg-config's search path or the sysroot changed: searching the libraries again")
  get_cmake_property(cache_entries CACHE_VARIABLES)
  foreach(entry IN LISTS cache_entries)
    if(entry MATCHES "^(__pkg_config_checked_|__pkg_config_arguments_|pkgcfg_lib_)")
      unset(${entry} CACHE)
    endif()
  endforeach()
endif()
set(EDH_PKG_CONFIG_SETTING "${pkg_config_setting}" CACHE INTERNAL
    "What the pkg-config searches of this build folder depended on")
