# Shared compile settings for every target of the project.

set(CMAKE_AUTOMOC OFF)

add_library(orv_build_settings INTERFACE)
target_compile_options(orv_build_settings INTERFACE -Wall -Wextra)
if(ORV_WERROR)
    target_compile_options(orv_build_settings INTERFACE -Werror)
endif()
target_compile_definitions(orv_build_settings INTERFACE
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    QT_NO_KEYWORDS)
if(ORV_SANITIZE)
    # The sanitizer build is the checking build: assertions stay on in it.
    foreach(_orv_flags CMAKE_C_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_RELWITHDEBINFO
            CMAKE_C_FLAGS_RELEASE CMAKE_CXX_FLAGS_RELEASE)
        string(REPLACE "-DNDEBUG" "" ${_orv_flags} "${${_orv_flags}}")
    endforeach()
    target_compile_options(orv_build_settings INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(orv_build_settings INTERFACE -fsanitize=address,undefined)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

# orv_add_library(<name> <sources...>): one static library per subsystem folder.
function(orv_add_library name)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE orv_build_settings)
endfunction()

set(ORV_FB_PASSWORD "orvalon-ci" CACHE STRING "SYSDBA password of the loopback test server")
# Each build folder gets a port of its own (below the ephemeral range), so test runs of
# several checkouts never meet on one server.
string(MD5 _orv_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${_orv_build_hash}" 0 4 _orv_build_hash)
math(EXPR _orv_default_port "20000 + (0x${_orv_build_hash} % 10000)")
set(ORV_FB_TEST_PORT ${_orv_default_port} CACHE STRING "Loopback port of the private test server")

# orv_add_gtest(<name> SOURCES ... LIBS ... [LABELS ...] [FIREBIRD] [NEEDS_SERVER]): a
# GoogleTest executable registered with ctest. FIREBIRD (implied by NEEDS_SERVER) gives it a
# main() that shuts the Firebird client down after the last test. NEEDS_SERVER runs it as one
# test after the private Firebird server fixture has started, with ORV_FB_SERVER (the host and
# port part of a connection string) and ORV_FB_PASSWORD set.
function(orv_add_gtest name)
    cmake_parse_arguments(ARG "FIREBIRD;NEEDS_SERVER" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_FIREBIRD OR ARG_NEEDS_SERVER)
        set(main_lib orv_firebird_gtest_main)
    else()
        set(main_lib GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest ${main_lib} orv_build_settings)
    if(ARG_NEEDS_SERVER)
        add_test(NAME ${name} COMMAND ${name})
        set_tests_properties(${name} PROPERTIES
            FIXTURES_REQUIRED firebird_server
            LABELS "server;${ARG_LABELS}"
            ENVIRONMENT "ORV_FB_SERVER=localhost/${ORV_FB_TEST_PORT};ORV_FB_PASSWORD=${ORV_FB_PASSWORD}")
    else()
        include(GoogleTest)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt (tests/, bench/, fuzz/
# mirror the subsystems without listing them).
macro(orv_add_subfolders)
    file(GLOB _orv_subdirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
        ${CMAKE_CURRENT_SOURCE_DIR}/*)
    foreach(_orv_dir IN LISTS _orv_subdirs)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_orv_dir}/CMakeLists.txt)
            add_subdirectory(${_orv_dir})
        endif()
    endforeach()
endmacro()
