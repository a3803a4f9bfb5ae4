# cmake -DSOURCE_DIR=... -P tests/include_graph.cmake
#
# The folders include each other in one direction only. Each folder below may
# include its own headers and those of the folders listed for it, besides the
# two platform interfaces (<event2/event_producer.h>, <xmlnode/xmlnode.h>)
# and system headers. Tests (*_test.cc, tests/), fuzzers, benchmarks and the
# schema's test stand above every folder and may include any of them; no folder
# includes them.
cmake_minimum_required(VERSION 3.25)

set(folders common xml platform/xmlnode platform/event2 event problems log declaration run validate)
set(allowed_common "")
set(allowed_xml common)
set(allowed_platform/xmlnode common xml)
set(allowed_platform/event2 common)
set(allowed_event "")
set(allowed_problems "")
set(allowed_log problems)
set(allowed_declaration event problems log)
set(allowed_run common declaration event log problems)
set(allowed_validate common declaration problems xml)

# The folder a path of the source tree belongs to, or "" for one above them.
function(folder_of out path)
  set(${out} "" PARENT_SCOPE)
  foreach(folder IN LISTS folders)
    if(path MATCHES "^${folder}/")
      set(${out} ${folder} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/*.cc ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.c ${SOURCE_DIR}/*.def)
set(faults)
set(checked 0)
foreach(source IN LISTS sources)
  if(source MATCHES "^build/" OR source MATCHES "_test\\.cc$")
    continue()
  endif()
  folder_of(from ${source})
  if(from STREQUAL "")
    continue()
  endif()
  math(EXPR checked "${checked} + 1")
  get_filename_component(dir ${source} DIRECTORY)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    # A bare name is a header beside the file, within its own folder.
    if(EXISTS ${SOURCE_DIR}/${dir}/${header} AND NOT header MATCHES "/")
      continue()
    endif()
    folder_of(to ${header})
    if(to STREQUAL from)
      continue()
    endif()
    if(to STREQUAL "")
      list(APPEND faults "${source} includes ${header}, which belongs to no folder below it")
    elseif(NOT to IN_LIST allowed_${from})
      list(APPEND faults "${source} (${from}) includes ${header} (${to})")
    endif()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no source of any folder found below ${SOURCE_DIR}")
endif()
if(faults)
  list(JOIN faults "\n  " faults)
  message(FATAL_ERROR "includes against the direction of the folders:\n  ${faults}")
endif()
message(STATUS "${checked} files of the folders include only downwards")
