# The release date stamped into the man pages: SOURCE_DATE_EPOCH when the
# environment sets it (dpkg-buildpackage sets it from the changelog), else the
# date of the latest entry of debian/changelog, so that every build of one
# release gives the same bytes. The changelog's version must be the project's.
set(EDH_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)

if(DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${EDH_CHANGELOG} -SVersion
                  OUTPUT_VARIABLE changelog_version OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-parsechangelog cannot read ${EDH_CHANGELOG}")
  endif()
  if(NOT changelog_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "debian/changelog is at version ${changelog_version}, "
                        "the project at ${PROJECT_VERSION}: add a changelog entry")
  endif()
endif()

if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(EDH_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
elseif(DPKG_PARSECHANGELOG)
  execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${EDH_CHANGELOG} -STimestamp
                  OUTPUT_VARIABLE EDH_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-parsechangelog cannot read ${EDH_CHANGELOG}")
  endif()
else()
  string(TIMESTAMP EDH_SOURCE_DATE_EPOCH "%s" UTC)
endif()
if(NOT EDH_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${EDH_SOURCE_DATE_EPOCH}")
endif()

# string(TIMESTAMP) reads the date from SOURCE_DATE_EPOCH.
# Unset again afterwards when it was unset: an empty SOURCE_DATE_EPOCH is not
# the same as none to the compilers that configure checks start (clang
# refuses it).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(saved_epoch "$ENV{SOURCE_DATE_EPOCH}")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${EDH_SOURCE_DATE_EPOCH})
string(TIMESTAMP EDH_RELEASE_DATE "%Y-%m-%d" UTC)
if(DEFINED saved_epoch)
  set(ENV{SOURCE_DATE_EPOCH} "${saved_epoch}")
  unset(saved_epoch)
else()
  unset(ENV{SOURCE_DATE_EPOCH})
endif()
