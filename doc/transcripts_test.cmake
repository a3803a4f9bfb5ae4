# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DTOOL=... -DVALIDATOR=... -P transcripts_test.cmake
# The transcripts' check finds a transcript that differs from what the
# programs print, and MODE=write mends it and keeps the text around it.
set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${tree}/doc)
file(COPY ${SOURCE_DIR}/README.md ${SOURCE_DIR}/example DESTINATION ${tree})
file(GLOB pages ${SOURCE_DIR}/doc/*.md ${SOURCE_DIR}/doc/*.1.in)
file(COPY ${pages} DESTINATION ${tree}/doc)

function(expect_check result mode)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DMODE=${mode} -DSOURCE_DIR=${tree} -DWORK_DIR=${WORK_DIR}/run
            -DTOOL=${TOOL} -DVALIDATOR=${VALIDATOR} -P ${CMAKE_CURRENT_LIST_DIR}/transcripts.cmake
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 120)
  if(result STREQUAL "fails" AND status EQUAL 0)
    message(FATAL_ERROR "MODE=${mode} passed where it must fail")
  elseif(result STREQUAL "passes" AND NOT status EQUAL 0)
    message(FATAL_ERROR "MODE=${mode} failed: ${err}")
  endif()
endfunction()

expect_check(passes check)
file(READ ${tree}/doc/declaration-files.md text)
string(REPLACE "it reads as 0 (false)" "it reads as 1 (true)" drifted "${text}")
if(drifted STREQUAL text)
  message(FATAL_ERROR "the validator's transcript of lamp.xml is not where expected")
endif()
file(WRITE ${tree}/doc/declaration-files.md "${drifted}\nText after the page.\n")
expect_check(fails check)
expect_check(passes write)
expect_check(passes check)
file(READ ${tree}/doc/declaration-files.md mended)
if(NOT mended MATCHES "it reads as 0 \\(false\\)" OR NOT mended MATCHES "\nText after the page.\n$")
  message(FATAL_ERROR "MODE=write did not mend the transcript, or lost the text around it")
endif()
# A transcript whose markers are gone is one shown nowhere.
string(REGEX REPLACE "BEGIN TRANSCRIPT explain-octal" "BEGIN TRANSCRIPT gone" unmarked "${mended}")
file(WRITE ${tree}/doc/declaration-files.md "${unmarked}")
expect_check(fails check)
