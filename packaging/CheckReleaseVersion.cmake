# cmake -DMETAINFO=<file> -DVERSION=<version> -P CheckReleaseVersion.cmake
# The newest release in the AppStream metadata must be the version being built, or software
# centres show an old version for the installed program.
file(STRINGS "${METAINFO}" releases REGEX "<release ")
if(NOT releases)
    message(FATAL_ERROR "${METAINFO}: no <release> entry")
endif()
list(GET releases 0 newest)
if(NOT newest MATCHES "version=\"([^\"]*)\"")
    message(FATAL_ERROR "${METAINFO}: no release with a version")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "${METAINFO}: newest release is ${CMAKE_MATCH_1}, the program is ${VERSION}; add a <release> entry")
endif()
