# edh_add_man_page(NAME SECTION COMPONENT): doc/NAME.SECTION.in, with the
# project version and the release date filled in, built as NAME.SECTION and
# installed in COMPONENT. Packages compress it (dh_compress).
include_guard(GLOBAL)

function(edh_add_man_page name section component)
  set(page ${name}.${section})
  configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.in ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endfunction()
