# The hardening a device build must have whether or not dpkg-buildflags is
# there: position-independent executables, -fstack-protector-strong,
# _FORTIFY_SOURCE=2, RELRO and immediate binding, and where the compiler has
# them, stack clash protection and AArch64's branch protection (BTI and PAC),
# as dpkg-buildflags' hardening=+all gives them. A flag that the build's own
# flags (dpkg-buildflags', or the integrator's CMAKE_<LANG>_FLAGS) already
# choose is left to them, so that a stronger choice is never weakened.
include(CheckPIESupported)
include(CheckCXXCompilerFlag)

string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(given_flags "${CMAKE_C_FLAGS} ${CMAKE_CXX_FLAGS} ${CMAKE_C_FLAGS_${build_type}} ${CMAKE_CXX_FLAGS_${build_type}}")
set(given_link_flags "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES C CXX)
if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
  message(FATAL_ERROR "EDH_HARDENING: the compiler cannot link position-independent executables: ${pie_output}")
endif()

if(NOT given_flags MATCHES "-f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()

# Each only where the target has it: GCC refuses -mbranch-protection for
# other machines than Arm.
foreach(flag -fstack-clash-protection -mbranch-protection=standard)
  string(REGEX REPLACE "=.*" "" option "${flag}")
  string(MAKE_C_IDENTIFIER "EDH_HAS${flag}" has_flag)
  if(NOT given_flags MATCHES "${option}")
    check_cxx_compiler_flag(${flag} ${has_flag})
    if(${has_flag})
      add_compile_options(${flag})
    endif()
  endif()
endforeach()

# Fortification needs optimisation (glibc warns without it, an error with
# EDH_WERROR): it follows the last -O the flags give.
string(REGEX MATCHALL "(^| )-O[0-9a-z]*" optimisation_flags "${given_flags}")
list(POP_BACK optimisation_flags last_optimisation)
string(STRIP "${last_optimisation}" last_optimisation)
if(NOT given_flags MATCHES "_FORTIFY_SOURCE" AND last_optimisation AND NOT last_optimisation STREQUAL "-O0")
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
endif()

if(NOT given_link_flags MATCHES "-z,relro|-z relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT given_link_flags MATCHES "-z,now|-z now")
  add_link_options(LINKER:-z,now)
endif()
