# The program's file version as a header that any library may include:
#   target_link_libraries(<target> PRIVATE orv_version)
#   #include "version/ProgramVersion.h"
# The version itself is defined once, by project() in the top-level CMakeLists.
include_guard(GLOBAL)

# Always four numbers of 16 bits each, the form the version labels and the configuration
# store's version comparison expect; parts the project leaves out count as 0.
set(_orv_version_parts)
foreach(_part MAJOR MINOR PATCH TWEAK)
    set(_value "${Orvalon_VERSION_${_part}}")
    if(_value STREQUAL "")
        set(_value 0)
    endif()
    if(NOT _value MATCHES "^[0-9]+$" OR _value GREATER 65535)
        message(FATAL_ERROR "Program version part ${_part} must be a number from 0 to 65535, not '${_value}'")
    endif()
    math(EXPR _value "${_value}") # drops leading zeros
    list(APPEND _orv_version_parts ${_value})
endforeach()
list(JOIN _orv_version_parts "." ORV_PROGRAM_FILE_VERSION)
list(JOIN _orv_version_parts ", " ORV_PROGRAM_FILE_VERSION_PARTS)

set(ORV_VERSION_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProgramVersion.h.in
    ${ORV_VERSION_INCLUDE_DIR}/version/ProgramVersion.h @ONLY)

add_library(orv_version INTERFACE)
target_include_directories(orv_version INTERFACE ${ORV_VERSION_INCLUDE_DIR})
