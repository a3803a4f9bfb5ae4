# edh_add_man_page(NAME SECTION COMPONENT): doc/NAME.SECTION.in, with the
# project version and the release date filled in, built as NAME.SECTION (for
# checks) and NAME.SECTION.gz, and the compressed page installed in COMPONENT. gzip -n keeps the time and name out of the archive.
include_guard(GLOBAL)

function(edh_add_man_page name section component)
  set(page ${name}.${section})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${page})
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.in ${out} @ONLY)
  add_custom_command(
    OUTPUT ${out}.gz
    COMMAND gzip -9n -c ${out} > ${out}.gz
    DEPENDS ${out}
    COMMENT "Compressing the man page ${page}"
    VERBATIM)
  add_custom_target(man-${page} ALL DEPENDS ${out}.gz)
  install(FILES ${out}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endfunction()
