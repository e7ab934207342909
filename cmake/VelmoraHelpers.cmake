# SPDX-License-Identifier: LicenseRef-Velmora-Proprietary
# Small helpers so that adding a source file or a test never means editing a shared list.

# velmora_add_library(<name> DEPENDS <targets...>)
# Builds every .cpp/.h below the current folder into a static library named velmora_<name>.
# A folder without sources yet becomes an interface library, so dependants can already link it.
function(velmora_add_library name)
    cmake_parse_arguments(ARG "" "" "DEPENDS;RESOURCES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    set(target velmora_${name})
    if(sources)
        qt_add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_DEPENDS})
        target_compile_options(${target} PRIVATE -Wall -Wextra)
    else()
        add_library(${target} INTERFACE)
        target_link_libraries(${target} INTERFACE ${ARG_DEPENDS})
    endif()
    add_library(velmora::${name} ALIAS ${target})
endfunction()

# velmora_add_test(<name> SOURCES <files...> [DEPENDS <targets...>] [KEYRING] [STANDIN] [WEBENGINE] [TIMEOUT <s>])
# One Qt Test executable registered with CTest, run headless. KEYRING runs it inside a private D-Bus session
# with an unlocked throw-away Secret Service; STANDIN links the local stand-in of the outside services.
function(velmora_add_test name)
    cmake_parse_arguments(ARG "KEYRING;STANDIN;WEBENGINE" "TIMEOUT" "SOURCES;DEPENDS;RESOURCES" ${ARGN})
    qt_add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_DEPENDS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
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
            "VELMORA_STANDIN=$<TARGET_FILE:velmora-standin>")
    if(ARG_KEYRING)
        add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with_keyring.sh $<TARGET_FILE:${name}>)
        list(APPEND env "VELMORA_REQUIRE_KEYRING=1")
    else()
        add_test(NAME ${name} COMMAND ${name})
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${ARG_TIMEOUT})
endfunction()
