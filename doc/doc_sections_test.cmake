# cmake -DPROGRAM=... -DSOURCE_DIR=... -DWORK_DIR=... -DTOOL=... -DVALIDATOR=... -P doc_sections_test.cmake
#
# The check finds a catalog, a generated section or a transcript that drifted
# from what it is made from, a section without its markers and a transcript
# shown nowhere; --write mends them and keeps the text around the sections.
set(tree ${WORK_DIR}/tree)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${tree}/doc ${tree}/log)
file(COPY ${SOURCE_DIR}/README.md ${SOURCE_DIR}/example DESTINATION ${tree})
file(COPY ${SOURCE_DIR}/log/event-declaration-handler.catalog DESTINATION ${tree}/log)
file(GLOB pages ${SOURCE_DIR}/doc/*.md ${SOURCE_DIR}/doc/*.1.in)
file(COPY ${pages} DESTINATION ${tree}/doc)

function(expect status mode)
  execute_process(
    COMMAND ${PROGRAM} ${mode} ${tree} --tool ${TOOL} --validator ${VALIDATOR} --work ${WORK_DIR}/run
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 120)
  if(NOT result STREQUAL "${status}")
    message(FATAL_ERROR "doc-sections ${mode}: status ${result}, expected ${status}: ${err}")
  endif()
endfunction()

# replace(FILE FROM TO): FROM must be there.
function(replace file from to)
  file(READ ${tree}/${file} text)
  string(REPLACE "${from}" "${to}" changed "${text}")
  if(changed STREQUAL text)
    message(FATAL_ERROR "${file}: \"${from}\" is not where expected")
  endif()
  file(WRITE ${tree}/${file} "${changed}")
endfunction()

expect(0 --check)
file(APPEND ${tree}/log/event-declaration-handler.catalog "\nstray line\n")
expect(1 --check)
expect(0 --write)
expect(0 --check)

# A table's section and a transcript drift, with text after them.
replace(doc/operating.md "be33256b35ee4fe0a25fd26bb53efd62" "00000000000000000000000000000000")
file(APPEND ${tree}/doc/operating.md "\nText after the page.\n")
expect(1 --check)
expect(0 --write)
expect(0 --check)
replace(doc/declaration-files.md "it reads as 0 (false)" "it reads as 1 (true)")
file(APPEND ${tree}/doc/declaration-files.md "\nText after the page.\n")
expect(1 --check)
expect(0 --write)
expect(0 --check)
foreach(file doc/operating.md doc/declaration-files.md)
  file(READ ${tree}/${file} mended)
  if(NOT mended MATCHES "\nText after the page.\n$")
    message(FATAL_ERROR "--write lost the text after the sections of ${file}")
  endif()
endforeach()
file(READ ${tree}/doc/operating.md mended)
if(NOT mended MATCHES "be33256b35ee4fe0a25fd26bb53efd62")
  message(FATAL_ERROR "--write did not mend the table of doc/operating.md")
endif()

# A transcript whose markers are gone is one shown nowhere; a section
# without its end is no section.
replace(doc/declaration-files.md "BEGIN TRANSCRIPT explain-octal" "BEGIN TRANSCRIPT gone")
expect(1 --check)
replace(doc/declaration-files.md "BEGIN TRANSCRIPT gone" "BEGIN TRANSCRIPT explain-octal")
expect(0 --check)
replace(doc/operating.md "END GENERATED log-lines" "END log-lines")
expect(1 --check)
expect(1 --write)
