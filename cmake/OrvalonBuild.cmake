# Shared compile settings for every target of the project.

set(CMAKE_AUTOMOC OFF)

add_library(orv_build_settings INTERFACE)
# Every object is position-independent, as Qt already requires of the code that uses it: the
# precompiled headers below are valid only where this flag is the same. No program of ours is
# interposed at run time, so calls within a library may still be inlined.
target_compile_options(orv_build_settings INTERFACE -Wall -Wextra -fPIC -fno-semantic-interposition)
if(ORV_WERROR)
    target_compile_options(orv_build_settings INTERFACE -Werror)
endif()
target_compile_definitions(orv_build_settings INTERFACE
    QT_DISABLE_DEPRECATED_BEFORE=0x060400
    QT_NO_KEYWORDS)
if(ORV_SANITIZE)
    # The sanitizer build is the checking build: assertions stay on in it.
    # It is also compiled at -O1 with line tables only (-g1): the sanitizers' reports keep
    # their function names, files and lines, and an object compiles in about half the time.
    foreach(_orv_flags CMAKE_C_FLAGS_RELWITHDEBINFO CMAKE_CXX_FLAGS_RELWITHDEBINFO
            CMAKE_C_FLAGS_RELEASE CMAKE_CXX_FLAGS_RELEASE)
        string(REPLACE "-DNDEBUG" "" ${_orv_flags} "${${_orv_flags}}")
        string(REGEX REPLACE "(^| )-O[0-9s]( |$)" " -O1 " ${_orv_flags} "${${_orv_flags}}")
        string(REGEX REPLACE "(^| )-g( |$)" " -g1 " ${_orv_flags} "${${_orv_flags}}")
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
# ccache caches objects compiled with a precompiled header only when told that the header's
# macros and time stamps may be taken as they are; without this every object is compiled anew.
foreach(_orv_lang C CXX)
    if(CMAKE_${_orv_lang}_COMPILER_LAUNCHER MATCHES "ccache$")
        set(CMAKE_${_orv_lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
            CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_${_orv_lang}_COMPILER_LAUNCHER})
    endif()
endforeach()

# Precompiled headers. Each kind is compiled once, by a small library of its own, and reused
# by every target of that kind; a target only takes a kind whose headers it can reach:
#   std      the standard library
#   core     std and QtCore
#   widgets  core, QtGui and QtWidgets
#   gtest    std and GoogleTest
# GCC rejects a precompiled header built with other flags (CMake adds -Winvalid-pch, an error
# here), so a mismatch shows at once instead of silently costing the time again.
set(ORV_PCH_std
    <algorithm> <array> <cstddef> <cstdint> <cstring> <functional> <map> <memory> <optional>
    <stdexcept> <string> <string_view> <utility> <vector>)
set(ORV_PCH_core ${ORV_PCH_std}
    <QByteArray> <QCoreApplication> <QLocale> <QObject> <QString> <QStringList> <QVariant>)
set(ORV_PCH_widgets ${ORV_PCH_core}
    <QAction> <QApplication> <QBoxLayout> <QComboBox> <QDialog> <QFontMetrics> <QHeaderView>
    <QKeyEvent> <QLabel> <QLineEdit> <QMenu> <QMessageBox> <QMouseEvent> <QPainter>
    <QPushButton> <QScrollBar> <QTimer> <QToolButton> <QWidget>)
set(ORV_PCH_gtest ${ORV_PCH_std} <gtest/gtest.h>)
set(_orv_pch_libs_std "")
set(_orv_pch_libs_core Qt6::Core)
set(_orv_pch_libs_widgets Qt6::Widgets)
set(_orv_pch_libs_gtest GTest::gtest)

# orv_precompile_headers(<kind> <targets...>): the targets use the precompiled headers of kind.
function(orv_precompile_headers kind)
    set(holder orv_pch_${kind})
    if(NOT TARGET ${holder})
        set(source ${PROJECT_BINARY_DIR}/pch/${kind}.cpp)
        if(NOT EXISTS ${source})
            file(WRITE ${source} "// Holds the precompiled headers of kind ${kind}.\n")
        endif()
        add_library(${holder} STATIC ${source})
        target_link_libraries(${holder} PRIVATE orv_build_settings ${_orv_pch_libs_${kind}})
        target_precompile_headers(${holder} PRIVATE ${ORV_PCH_${kind}})
    endif()
    foreach(target IN LISTS ARGN)
        target_precompile_headers(${target} REUSE_FROM ${holder})
    endforeach()
endfunction()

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
    orv_precompile_headers(gtest ${name})
    if(ARG_NEEDS_SERVER)
        add_test(NAME ${name} COMMAND ${name})
        _orv_test_needs_server(${name} "${ARG_LABELS}" "")
    else()
        include(GoogleTest)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# orv_add_qtest(<name> SOURCES ... LIBS ... [LABELS ...] [ENVIRONMENT ...] [CORE_ONLY]
# [NEEDS_SERVER]): a Qt Test executable (moc on) registered with ctest, run on the offscreen
# platform with the extra ENVIRONMENT entries. CORE_ONLY marks a test that links no Qt Widgets.
# NEEDS_SERVER runs it after the private Firebird server fixture has started, as above.
function(orv_add_qtest name)
    cmake_parse_arguments(ARG "CORE_ONLY;NEEDS_SERVER" "" "SOURCES;LIBS;LABELS;ENVIRONMENT"
        ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test orv_build_settings)
    if(ARG_CORE_ONLY)
        orv_precompile_headers(core ${name})
    else()
        orv_precompile_headers(widgets ${name})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set(environment QT_QPA_PLATFORM=offscreen ${ARG_ENVIRONMENT})
    if(ARG_NEEDS_SERVER)
        _orv_test_needs_server(${name} "${ARG_LABELS}" "${environment}")
    else()
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}"
            ENVIRONMENT "${environment}")
    endif()
endfunction()

function(_orv_test_needs_server name labels environment)
    list(APPEND environment ORV_FB_SERVER=localhost/${ORV_FB_TEST_PORT}
        ORV_FB_PASSWORD=${ORV_FB_PASSWORD})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED firebird_server
        LABELS "server;${labels}" ENVIRONMENT "${environment}")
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
