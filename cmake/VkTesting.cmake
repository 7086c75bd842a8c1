# vk_add_qt_test(<name> SOURCES <files...> LIBS <targets...>)
# A Qt Test executable registered with CTest. It runs offscreen, with its own
# XDG_CONFIG_HOME so that it never touches the real user's settings.
function(vk_add_qt_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} vk_test_fakes Qt6::Test Qt6::Widgets)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg-${name};XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/xdg-${name}-run;QT_ASSUME_STDERR_HAS_CONSOLE=1"
        TIMEOUT 300)
    vk_isolate_line_locks(${name})
endfunction()

# vk_isolate_line_locks(<test>)
# Gives a test that runs a sender its own folder of line locks, so that tests
# run at once (here or in another build on the machine) never hold each
# other's lines. The lock files stay there, as they would in /run/lock.
function(vk_isolate_line_locks name)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/locks-${name})
    file(MAKE_DIRECTORY ${dir})
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "VELMKRONVEX_LOCK_DIR=${dir}")
endfunction()

# vk_add_private_net_test(<name> COMMAND <cmd...>)
# Runs a command inside a private network namespace (loopback only), so that
# broadcasts never leave this machine. Skipped (code 77) where namespaces are
# not available.
# Not in a cross-build: its programs would reach the network through the
# emulator, outside any namespace this function can give them.
function(vk_add_private_net_test name)
    cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
    if(CMAKE_CROSSCOMPILING)
        return()
    endif()
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-private-net-test ${ARG_COMMAND})
    # Tests that time a stream of packets run one at a time, so that they never
    # starve each other under a parallel ctest.
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300 RESOURCE_LOCK vk_packet_timing
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg-${name};XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/xdg-${name}-run")
    vk_isolate_line_locks(${name})
endfunction()

# vk_add_pty_test(<name> COMMAND <cmd...>)
# An end-to-end test over socat pty pairs, with its own settings and runtime
# folders and line locks. Tests that time a stream of packets run one at a
# time; a test skips (code 77) where socat is missing.
function(vk_add_pty_test name)
    cmake_parse_arguments(ARG "" "" "COMMAND" ${ARGN})
    add_test(NAME ${name} COMMAND ${ARG_COMMAND})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK vk_packet_timing
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${CMAKE_CURRENT_BINARY_DIR}/xdg-${name};XDG_RUNTIME_DIR=${CMAKE_CURRENT_BINARY_DIR}/xdg-${name}-run")
    vk_isolate_line_locks(${name})
endfunction()

# vk_on_desktop_screen(<test>...)
# Runs the tests on an offscreen screen of 1280 x 1024 pixels, a common desktop,
# instead of the offscreen platform's own 800 x 600.
function(vk_on_desktop_screen)
    foreach(test ${ARGN})
        # A test this build leaves out (a cross-build's) needs nothing.
        if(NOT TEST ${test})
            continue()
        endif()
        get_test_property(${test} ENVIRONMENT environment)
        list(FILTER environment EXCLUDE REGEX "^QT_QPA_PLATFORM=")
        set_tests_properties(${test} PROPERTIES ENVIRONMENT
            "${environment};QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/data/screen_1280x1024.json")
    endforeach()
endfunction()
