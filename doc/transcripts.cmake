# cmake -DMODE=check|write -DSOURCE_DIR=... -DWORK_DIR=... -DTOOL=... -DVALIDATOR=...
#       -P doc/transcripts.cmake
#
# The transcripts of the docs and man pages, made by running the programs: in
# the files they stand between "BEGIN TRANSCRIPT <name>" and "END TRANSCRIPT
# <name>" markers. MODE=check fails when a file's transcript differs from what
# the programs print now; MODE=write puts what they print into the files. The
# commands run in the source folder, so that paths are shown as from there.
cmake_minimum_required(VERSION 3.25)
foreach(variable MODE SOURCE_DIR WORK_DIR TOOL VALIDATOR)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(registry ${WORK_DIR}/registry)

# run(OUT SHOWN program args...): the shell line SHOWN, the program's output
# and its exit status, as a shell prints them, appended to OUT.
function(run out shown)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR}
                  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status
                  TIMEOUT 60)
  set(${out} "${${out}}$ ${shown}; echo \"exit status: $?\"\n${output}exit status: ${status}\n"
      PARENT_SCOPE)
endfunction()

# show(OUT SHOWN path): "$ SHOWN" and the file's text.
function(show out shown path)
  file(READ ${path} text)
  set(${out} "${${out}}$ ${shown}\n${text}" PARENT_SCOPE)
endfunction()

set(names)
macro(transcript name)
  list(APPEND names ${name})
endmacro()

transcript(validate-lamp)
run(validate-lamp "event-declaration-validate example/mistakes/lamp.xml"
    ${VALIDATOR} example/mistakes/lamp.xml)

transcript(validate-lamp-json)
run(validate-lamp-json "event-declaration-validate --format=json example/mistakes/lamp.xml"
    ${VALIDATOR} --format=json example/mistakes/lamp.xml)

transcript(explain-octal)
run(explain-octal "event-declaration-validate --explain number-octal"
    ${VALIDATOR} --explain number-octal)

transcript(validate-clean)
run(validate-clean "event-declaration-validate --strict example/lights"
    ${VALIDATOR} --strict example/lights)

transcript(example-lamp)
show(example-lamp "cat example/lights/lamp.xml" ${SOURCE_DIR}/example/lights/lamp.xml)

# The example application added with the stand-in, and one declaration as the
# stand-in's registry holds it.
transcript(add-example)
run(add-example "event-declaration-handler -d example/lights -n Lights -a"
    ${CMAKE_COMMAND} -E env EVENT2_REGISTRY_DIR=${registry} ${TOOL} -d example/lights -n Lights -a)
show(add-example "cat \"$EVENT2_REGISTRY_DIR/kel_install/lamp.decl\""
     ${registry}/kel_install/lamp.decl)

# Where each transcript stands.
set(files README.md doc/declaration-files.md doc/operating.md doc/developing.md
    doc/integrating.md doc/event-declaration-validate.1.in doc/event-declaration-handler.1.in)

# format_transcript(OUT text roff): the transcript as a Markdown code block or, for a man
# page, as a roff example.
function(format_transcript out text roff)
  if(roff)
    string(REPLACE "\\" "\\e" text "${text}")
    string(REPLACE "-" "\\-" text "${text}")
    string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
    set(${out} ".PP\n.nf\n.RS\n${text}.RE\n.fi\n" PARENT_SCOPE)
  else()
    set(${out} "```console\n${text}```\n" PARENT_SCOPE)
  endif()
endfunction()

set(stale)
set(unused ${names})
foreach(f IN LISTS files)
  if(NOT EXISTS ${SOURCE_DIR}/${f})
    continue()
  endif()
  file(READ ${SOURCE_DIR}/${f} text)
  set(changed FALSE)
  set(roff FALSE)
  if(f MATCHES "\\.1\\.in$")
    set(roff TRUE)
  endif()
  foreach(name IN LISTS names)
    string(REGEX MATCH "[^\n]*BEGIN TRANSCRIPT ${name}[ \n][^\n]*\n" begin "${text}")
    if(begin STREQUAL "")
      continue()
    endif()
    list(REMOVE_ITEM unused ${name})
    string(FIND "${text}" "${begin}" at)
    string(LENGTH "${begin}" length)
    math(EXPR start "${at} + ${length}")
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(REGEX MATCH "[^\n]*END TRANSCRIPT ${name}[ \n]" end "${rest}")
    if(end STREQUAL "")
      message(FATAL_ERROR "${f}: BEGIN TRANSCRIPT ${name} without its END")
    endif()
    string(FIND "${rest}" "${end}" stop)
    string(SUBSTRING "${rest}" 0 ${stop} found)
    string(SUBSTRING "${rest}" ${stop} -1 after)
    string(SUBSTRING "${text}" 0 ${start} before)
    format_transcript(wanted "${${name}}" ${roff})
    if(NOT found STREQUAL wanted)
      list(APPEND stale "${f} (${name})")
      set(text "${before}${wanted}${after}")
      set(changed TRUE)
    endif()
  endforeach()
  if(changed AND MODE STREQUAL "write")
    file(WRITE ${SOURCE_DIR}/${f} "${text}")
    message(STATUS "rewrote ${f}")
  endif()
endforeach()

if(unused)
  message(FATAL_ERROR "transcripts shown nowhere: ${unused}")
endif()
if(stale AND MODE STREQUAL "check")
  list(JOIN stale ", " stale)
  message(FATAL_ERROR "transcripts that differ from what the programs print: ${stale}; "
                      "build the target update-doc-transcripts and commit the result")
endif()
