# The Debian package: cmake --build <build folder> --target package
# Installs under /usr whatever the install prefix of the build; dpkg-shlibdeps (dpkg-dev)
# works out the library packages, and the Firebird engine plugin is named by hand because the
# program loads it at run time for its embedded configuration database.
include_guard(GLOBAL)

set(ORV_PACKAGE_MAINTAINER "The Orvalon developers <orvalon@localhost>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvalon)
set(CPACK_PACKAGE_VENDOR "The Orvalon developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pivot analysis of data held in Firebird databases")
set(CPACK_PACKAGE_DESCRIPTION
    "Orvalon runs one saved SQL query against every Firebird database you choose, gathers all\n"
    "rows into one in-memory cube and lets you explore it in a pivot grid: sort groups by a\n"
    "summary, keep the top groups, choose summaries and totals. Cubes are saved as files\n"
    "that open again without any database. orvalon-cli lays out saved cubes for scripts.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORV_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARGET orvalon)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "firebird3.0-server-core")
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
