# cmake -DPROGRAM=... -DSOURCE_DIR=... -DWORK_DIR=... -P problem_tables_test.cmake
# The check finds a catalog or a generated section that drifted from the table,
# and --write mends both; the text around a generated section stays.
set(files
  log/event-declaration-handler.catalog
  doc/operating.md
  doc/declaration-files.md
  doc/event-declaration-handler.1.in
  doc/event-declaration-validate.1.in)
file(REMOVE_RECURSE ${WORK_DIR})
foreach(f IN LISTS files)
  get_filename_component(dir ${WORK_DIR}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${SOURCE_DIR}/${f} DESTINATION ${dir})  # file(COPY_FILE) needs CMake 3.21
endforeach()

function(expect status)
  execute_process(COMMAND ${PROGRAM} ${ARGN} ${WORK_DIR} RESULT_VARIABLE result
                  OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 60)
  if(NOT result STREQUAL "${status}")
    message(FATAL_ERROR "problem-tables ${ARGN}: status ${result}, expected ${status}: ${err}")
  endif()
endfunction()

expect(0 --check)
file(APPEND ${WORK_DIR}/log/event-declaration-handler.catalog "\nstray line\n")
expect(1 --check)
file(READ ${WORK_DIR}/doc/operating.md text)
string(REPLACE "be33256b35ee4fe0a25fd26bb53efd62" "00000000000000000000000000000000" text "${text}")
string(APPEND text "\nText after the section.\n")
file(WRITE ${WORK_DIR}/doc/operating.md "${text}")
expect(1 --check)
expect(0 --write)
expect(0 --check)
file(READ ${WORK_DIR}/doc/operating.md text)
if(NOT text MATCHES "be33256b35ee4fe0a25fd26bb53efd62" OR NOT text MATCHES "\nText after the section.\n$")
  message(FATAL_ERROR "--write did not mend the section, or lost the text around it")
endif()
file(REMOVE ${WORK_DIR}/doc/declaration-files.md)
expect(1 --check)
