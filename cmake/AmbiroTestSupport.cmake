# What the tests and the benchmarks share, built once as static libraries that
# both link (neither compiles the other's files). None of them uses GoogleTest;
# the tests' own main and screenshots are ambiro_test_support (AmbiroTesting).
#
# ambiro_test_environment  tests/support: a private home folder, message
#                          pumping, the artefact and fixture folders, and the
#                          loopback web server.
# ambiro_program_fixtures  the real program under test: starting and stopping
#                          it (tests/e2e/RunningProgram), a registered user's
#                          home (ProgramFixtures), streams into and out of the
#                          sound server (PulseStreams) and pactl (tests/platform).
# ambiro_peakcap_fixtures  the limiter's test signals (header only) on the
#                          shared library.

add_library(ambiro_test_environment STATIC
    ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp)
target_include_directories(ambiro_test_environment PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_definitions(ambiro_test_environment PUBLIC AMBIRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(ambiro_test_environment PUBLIC ambiro_platform)
ambiro_set_warnings(ambiro_test_environment)

find_package(PkgConfig REQUIRED)
pkg_check_modules(AMBIRO_FIXTURE_PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
add_library(ambiro_program_fixtures STATIC
    ${PROJECT_SOURCE_DIR}/tests/e2e/PulseStreams.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/ProgramFixtures.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/RunningProgram.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/Pactl.cpp)
target_link_libraries(ambiro_program_fixtures PUBLIC ambiro_test_environment ambiro_core
                                                     PkgConfig::AMBIRO_FIXTURE_PULSE_SIMPLE)
ambiro_set_warnings(ambiro_program_fixtures)

add_library(ambiro_peakcap_fixtures INTERFACE)
target_include_directories(ambiro_peakcap_fixtures INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(ambiro_peakcap_fixtures INTERFACE peakcap)
