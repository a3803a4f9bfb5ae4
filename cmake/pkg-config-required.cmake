# Messages for a library that pkg-config does not find: which package to
# install, for which architecture, or which variable to set, rather than
# pkg-config's bare "Package ... not found".

# edh_pkg_config_where(OUT MODULE DEV_PACKAGE): what to do when pkg-config
# finds no MODULE, whose headers and .pc file Debian's DEV_PACKAGE holds.
function(edh_pkg_config_where out module dev_package)
  if(CMAKE_SYSROOT)
    set(${out} "the sysroot ${CMAKE_SYSROOT} lacks ${module}.pc: add ${dev_package} of the target to it"
        PARENT_SCOPE)
    return()
  endif()
  set(arch "")
  if(CMAKE_CROSSCOMPILING)
    # A Debian package build names the target; otherwise the compiler's triplet does.
    set(arch "$ENV{DEB_HOST_ARCH}")
    if(NOT arch AND CMAKE_LIBRARY_ARCHITECTURE)
      execute_process(COMMAND dpkg-architecture -t${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_TARGET_ARCH
                      OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
  if(arch)
    set(${out} "install ${dev_package}:${arch}" PARENT_SCOPE)
  else()
    set(${out} "install ${dev_package}" PARENT_SCOPE)
  endif()
endfunction()

# edh_pkg_check_required(PREFIX MODULE DEV_PACKAGE VARIABLE WHAT): as
# pkg_check_modules(PREFIX REQUIRED IMPORTED_TARGET GLOBAL MODULE), stopping
# with a message that names the package to install and the cache variable
# VARIABLE that holds the pkg-config name of WHAT.
function(edh_pkg_check_required prefix module dev_package variable what)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${prefix}_FOUND)
    edh_pkg_config_where(where ${module} ${dev_package})
    message(FATAL_ERROR "pkg-config finds no ${module}, ${what}: ${where}, or add the folder of "
                        "its ${module}.pc to PKG_CONFIG_PATH, or give its pkg-config name with "
                        "-D${variable}=NAME.")
  endif()
  foreach(suffix FOUND INCLUDE_DIRS CFLAGS_OTHER LIBRARY_DIRS)
    set(${prefix}_${suffix} "${${prefix}_${suffix}}" PARENT_SCOPE)
  endforeach()
endfunction()
