include(GoogleTest)
find_package(GTest REQUIRED)

# The tests' main and screenshots, on what tests and benchmarks share (AmbiroTestSupport).
add_library(ambiro_test_support STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/TestMain.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/Screenshot.cpp)
target_link_libraries(ambiro_test_support PUBLIC ambiro_test_environment GTest::gtest GTest::gmock)

set(AMBIRO_TEST_SUPPORT_DIR ${PROJECT_SOURCE_DIR}/tests/support)
set(AMBIRO_ARTIFACT_DIR ${PROJECT_BINARY_DIR}/test-artifacts)

# Every program links the sound-server client library, whose internals are not
# instrumented: ThreadSanitizer reads its suppressions in every test.
set(AMBIRO_TSAN_ENVIRONMENT
    "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/platform/tsan-libpulse.supp:halt_on_error=1:second_deadlock_stack=1")

# UndefinedBehaviorSanitizer likewise skips one check in one JUCE source file.
set(AMBIRO_UBSAN_ENVIRONMENT
    "UBSAN_OPTIONS=suppressions=${AMBIRO_TEST_SUPPORT_DIR}/ubsan-juce.supp:print_stacktrace=1:halt_on_error=1")

# ambiro_test_folder_label(<variable>)
# The label of the tests of the folder being configured: the folder's path
# under tests/ with "-" for "/" (tests/ui/main gives ui-main, tests/audio/engine
# audio-engine, tests/e2e e2e), so that ctest -L picks one folder's tests.
function(ambiro_test_folder_label variable)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    if(folder STREQUAL "" OR folder MATCHES "^\\.\\.")
        message(FATAL_ERROR "tests are registered from a folder under tests/, not from ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
    string(REPLACE "/" "-" label "${folder}")
    set(${variable} "${label}" PARENT_SCOPE)
endfunction()

# ambiro_label_tests(<test>... [LABELS <label>...])
# Gives tests registered with a plain add_test their folder's label, and the
# extra labels given.
function(ambiro_label_tests)
    cmake_parse_arguments(ARG "" "" "LABELS" ${ARGN})
    ambiro_test_folder_label(folder_label)
    set_property(TEST ${ARG_UNPARSED_ARGUMENTS} APPEND PROPERTY LABELS ${folder_label} ${ARG_LABELS})
endfunction()

# ambiro_add_gtest(<name> SOURCES <file>... [LIBS <lib>...] [LABELS <label>...]
#                  [XVFB] [PULSE] [TIMEOUT <s>])
# Builds one GoogleTest executable on the shared test main and registers it
# with CTest, labelled with its folder (see ambiro_test_folder_label) and the
# extra LABELS given (artefacts: a writer of PNG sheets, run apart by
# scripts/test). XVFB runs it on a private X display, PULSE against a private
# PulseAudio daemon (both may be given).
function(ambiro_add_gtest name)
    cmake_parse_arguments(ARG "XVFB;PULSE" "TIMEOUT" "LABELS;SOURCES;LIBS" ${ARGN})
    ambiro_test_folder_label(folder_label)
    set(labels ${folder_label} ${ARG_LABELS})

    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ambiro_test_support ${ARG_LIBS})
    ambiro_set_warnings(${name})

    set(command $<TARGET_FILE:${name}>)
    if(ARG_XVFB)
        list(PREPEND command ${AMBIRO_TEST_SUPPORT_DIR}/with-xvfb)
    endif()
    if(ARG_PULSE)
        list(PREPEND command ${AMBIRO_TEST_SUPPORT_DIR}/with-pulse)
    endif()

    add_test(NAME ${name} COMMAND ${command})

    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()

    # Sanitizer builds run five to twenty times slower (the simulated ten
    # minutes of clock drift take two minutes a case under ThreadSanitizer).
    if(AMBIRO_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 4")
    endif()

    # Without a display of its own a test must not reach another test's Xvfb:
    # JUCE falls back to ":0.0", the first display a parallel Xvfb takes, and
    # that server's exit would end the test. with-xvfb sets its own display.
    set_tests_properties(${name} PROPERTIES
        LABELS "${labels}"
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "AMBIRO_ARTIFACT_DIR=${AMBIRO_ARTIFACT_DIR};AMBIRO_SOURCE_DIR=${PROJECT_SOURCE_DIR};DISPLAY=:32767;${AMBIRO_TSAN_ENVIRONMENT};${AMBIRO_UBSAN_ENVIRONMENT}")
endfunction()
