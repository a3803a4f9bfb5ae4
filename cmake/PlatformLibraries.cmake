# The platform's own event and XML node libraries, found with pkg-config, under
# the target names the stand-ins have: the tool links the same names either way.
# The Debian package names are those debian/control builds against.
edh_pkg_check_required(PLATFORM_EVENT2 ${EDH_EVENT2_PKG} libevent2-dev EDH_EVENT2_PKG
                       "the platform's event library")
edh_pkg_check_required(PLATFORM_XMLNODE ${EDH_XMLNODE_PKG} libxmlnode-dev EDH_XMLNODE_PKG
                       "the platform's XML node library")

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
