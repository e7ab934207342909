# SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
# Small helpers so that adding a source file or a test never means editing a shared list.

# Files named for another platform (Foo_mac.cpp, Foo_win.cpp on Linux; Foo_linux.cpp elsewhere) are left out.
if(APPLE)
    set(VELMORA_OTHER_PLATFORMS linux win)
elseif(WIN32)
    set(VELMORA_OTHER_PLATFORMS linux mac)
else()
    set(VELMORA_OTHER_PLATFORMS mac win)
endif()

# velmora_target_warnings(<target>)
# The warnings every target of the project builds with; VELMORA_WERROR makes them errors. A target gets them once.
function(velmora_target_warnings target)
    get_target_property(done ${target} VELMORA_WARNINGS)
    if(done)
        return()
    endif()
    set_target_properties(${target} PROPERTIES VELMORA_WARNINGS ON)
    # A switch over an enum that leaves out one of its values stops the build in every configuration: dispatches
    # over a closed set of kinds (the room's messages among them) count on it to name a kind added without its case.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror=switch)
    if(VELMORA_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# velmora_warnings_everywhere(<folder>)
# Gives the project's warnings to every target that compiles code in <folder> and below and has not got them yet
# (benchmarks, tools, helper programs of tests), so that no target of the project builds without them.
function(velmora_warnings_everywhere folder)
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
            velmora_target_warnings(${target})
        endif()
    endforeach()
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    foreach(sub ${subfolders})
        velmora_warnings_everywhere(${sub})
    endforeach()
endfunction()

# velmora_add_library(<name> [ONLY <paths...>] [EXCLUDE <paths...>] [PUBLIC <targets...>] [PRIVATE <targets...>])
# Builds every .cpp/.h below the current folder into a static library named velmora_<name>: with ONLY, just those
# below the given subfolders or with the given names; never those of the EXCLUDE subfolders or names (paths are
# relative to the current folder). Its headers are included from the source root: "core/...", "platform/...".
# Link a dependency PUBLIC only when a header of the library includes it; everything else is PRIVATE.
# A folder without sources yet becomes an interface library, so dependants can already link it.
function(velmora_add_library name)
    cmake_parse_arguments(ARG "" "" "ONLY;EXCLUDE;PUBLIC;PRIVATE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(ARG_ONLY)
        list(JOIN ARG_ONLY "|" only)
        list(FILTER sources INCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/(${only})(/|$)")
    endif()
    foreach(sub ${ARG_EXCLUDE})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}(/|$)")
    endforeach()
    foreach(other ${VELMORA_OTHER_PLATFORMS})
        list(FILTER sources EXCLUDE REGEX "_${other}\\.(cpp|h)$")
    endforeach()
    set(target velmora_${name})
    if(sources)
        qt_add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${target} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
        velmora_target_warnings(${target})
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_PUBLIC})
    endif()
    add_library(velmora::${name} ALIAS ${target})
endfunction()

# velmora_add_module(<name> SOURCES <files...> [LIBS <targets...>] [FOR <library>])
# A module loaded on first use (a Qt plugin, libvelmora-<name>.so) built into the build tree's module folder and
# installed in lib/velmora. It links only what it lists (never a library of the project with classes that cross to
# the client): what crosses is plain C++ interfaces and Qt's own types. FOR names the client-side library that
# loads it, so that everything linking that library has the module built before it runs.
# An installed target is linked with its install run-time path ($ORIGIN and $ORIGIN/../lib) in the build tree too:
# CMake's build path for it would be empty entries, padded for the install step to rewrite, and the loader reads an
# empty entry as the current folder. No target links a library of the build tree (every library of the project is
# static); the targets that are not installed get no run-time path at all.
function(velmora_installed_rpath target)
    set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
endfunction()

set(VELMORA_MODULE_BUILD_DIR ${CMAKE_BINARY_DIR}/modules)
function(velmora_add_module name)
    cmake_parse_arguments(ARG "" "FOR" "SOURCES;LIBS" ${ARGN})
    set(target velmora_module_${name})
    qt_add_plugin(${target} SHARED)
    target_sources(${target} PRIVATE ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME velmora-${name} PREFIX lib
                          LIBRARY_OUTPUT_DIRECTORY ${VELMORA_MODULE_BUILD_DIR})
    velmora_installed_rpath(${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
    velmora_target_warnings(${target})
    install(TARGETS ${target} LIBRARY DESTINATION lib/velmora)
    if(ARG_FOR)
        add_dependencies(${ARG_FOR} ${target})
    endif()
endfunction()

# The factor of the tests' one time-out for waits (tests/support/TestWaits.h) and of CTest's limit per test; taken
# from the environment variable of the same name when first configured.
set(VELMORA_TEST_TIMEOUT_SCALE "$ENV{VELMORA_TEST_TIMEOUT_SCALE}" CACHE STRING
    "Factor for the tests' time-outs (a positive number; empty means 1)")
set(velmora_test_timeout_permille 1000)
if(VELMORA_TEST_TIMEOUT_SCALE)
    # CMake's arithmetic is whole numbers: the factor in thousandths.
    if(VELMORA_TEST_TIMEOUT_SCALE MATCHES "^([0-9]+)(\\.([0-9]*))?$")
        string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 thousandths)
        math(EXPR velmora_test_timeout_permille "${CMAKE_MATCH_1} * 1000 + ${thousandths}")
    endif()
    if(NOT velmora_test_timeout_permille GREATER 0)
        message(FATAL_ERROR "VELMORA_TEST_TIMEOUT_SCALE must be a positive number, not '${VELMORA_TEST_TIMEOUT_SCALE}'")
    endif()
endif()

# velmora_add_test(<name> SOURCES <files...> [DEPENDS <targets...>] [KEYRING] [STANDIN] [X11] [WEBENGINE]
#                  [TIMEOUT <s>])
# One Qt Test executable registered with CTest, run headless. KEYRING runs it inside a private D-Bus session
# with an unlocked throw-away Secret Service; STANDIN links the local stand-in of the outside services; X11 runs it
# on a private X server with a window manager instead of the offscreen platform; WEBENGINE marks a test that shows
# web pages (the sanitizer run then reads tests/sanitizers/webengine.asan).
# TIMEOUT (120 s unless given) is multiplied by VELMORA_TEST_TIMEOUT_SCALE.
function(velmora_add_test name)
    cmake_parse_arguments(ARG "KEYRING;STANDIN;X11;WEBENGINE" "TIMEOUT" "SOURCES;DEPENDS;RESOURCES" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test velmora_test_support ${ARG_DEPENDS})
    velmora_target_warnings(${name})
    if(ARG_STANDIN)
        target_link_libraries(${name} PRIVATE velmora_standin)
    endif()
    if(ARG_RESOURCES)
        qt_add_resources(${name} "${name}_res" PREFIX "/" FILES ${ARG_RESOURCES})
    endif()
    # Each test gets a home of its own, so tests running side by side never share settings files.
    set(home ${CMAKE_CURRENT_BINARY_DIR}/${name}-home)
    file(MAKE_DIRECTORY ${home})
    set(env "HOME=${home}" "QT_QPA_PLATFORM=offscreen" "QTWEBENGINE_DISABLE_SANDBOX=1" "QT_LOGGING_RULES=qt.qpa.*=false"
            "VELMORA_STANDIN=$<TARGET_FILE:velmora-standin>"
            # an image name missing from the catalogue ends the test
            "VELMORA_STRICT_IMAGES=1"
            # what the web engine writes into the environment when it starts, there already (as the client's start
            # sets it, platform/app/StartWarmUp.h), so the write does not grow the environment under the threads
            # that read it
            "force_s3tc_enable=true")
    if(VELMORA_SANITIZE)
        # Qt keeps process-long allocations that the leak checker would report; the other checks stay on.
        set(asan "detect_leaks=0")
        if(ARG_WEBENGINE)
            # The web engine library frees some of its own objects with the wrong size; the reasons for turning
            # off only that check, and only here, are in tests/sanitizers/README.md.
            string(APPEND asan ":include=${PROJECT_SOURCE_DIR}/tests/sanitizers/webengine.asan")
        endif()
        # GLib hands out its objects from slabs of its own unless told to use malloc, and then a use of a freed
        # media element goes unseen.
        list(APPEND env "ASAN_OPTIONS=${asan}" "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1" "G_SLICE=always-malloc")
    endif()
    if(ARG_KEYRING)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with_keyring.sh $<TARGET_FILE:${name}>)
        list(APPEND env "VELMORA_REQUIRE_KEYRING=1")
    elseif(ARG_X11)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with_x11.sh $<TARGET_FILE:${name}>)
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    if(VELMORA_TEST_TIMEOUT_SCALE)
        list(APPEND env "VELMORA_TEST_TIMEOUT_SCALE=${VELMORA_TEST_TIMEOUT_SCALE}")
    endif()
    math(EXPR ARG_TIMEOUT "(${ARG_TIMEOUT} * ${velmora_test_timeout_permille} + 999) / 1000")
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
