# The real program, idle and playing, beside a direct client: a plain program
# that starts its own private sound server and display.
pkg_check_modules(AMBIRO_BENCH_PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
add_executable(bench_program
    ${CMAKE_CURRENT_LIST_DIR}/ProgramBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/PulseStreams.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/ProgramFixtures.cpp
    ${PROJECT_SOURCE_DIR}/tests/e2e/RunningProgram.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/Pactl.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_link_libraries(bench_program PRIVATE ambiro_core PkgConfig::AMBIRO_BENCH_PULSE_SIMPLE)
ambiro_set_warnings(bench_program)
target_compile_definitions(bench_program PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>"
                                                 AMBIRO_TEST_SUPPORT_DIR="${PROJECT_SOURCE_DIR}/tests/support"
                                                 AMBIRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(bench_program ambiro)
