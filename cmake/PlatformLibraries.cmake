# The platform's own event and XML node libraries, found with pkg-config, under
# the target names the stand-ins have: the tool links the same names either way.
pkg_check_modules(PLATFORM_EVENT2 REQUIRED IMPORTED_TARGET GLOBAL ${EDH_EVENT2_PKG})
pkg_check_modules(PLATFORM_XMLNODE REQUIRED IMPORTED_TARGET GLOBAL ${EDH_XMLNODE_PKG})

add_library(event2_headers INTERFACE)
target_include_directories(event2_headers INTERFACE ${PLATFORM_EVENT2_INCLUDE_DIRS})
target_compile_options(event2_headers INTERFACE ${PLATFORM_EVENT2_CFLAGS_OTHER})
target_link_libraries(event2_headers INTERFACE PkgConfig::GLIB)
add_library(event2 INTERFACE)
target_link_libraries(event2 INTERFACE event2_headers PkgConfig::PLATFORM_EVENT2)

add_library(xmlnode_headers INTERFACE)
target_include_directories(xmlnode_headers INTERFACE ${PLATFORM_XMLNODE_INCLUDE_DIRS})
target_compile_options(xmlnode_headers INTERFACE ${PLATFORM_XMLNODE_CFLAGS_OTHER})
target_link_libraries(xmlnode_headers INTERFACE PkgConfig::GLIB)
add_library(xmlnode INTERFACE)
target_link_libraries(xmlnode INTERFACE xmlnode_headers PkgConfig::PLATFORM_XMLNODE PkgConfig::GLIB)
