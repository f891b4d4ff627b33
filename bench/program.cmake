# The real program, idle and playing, beside a direct client: a plain program
# that starts its own private sound server and display.
add_executable(bench_program ${CMAKE_CURRENT_LIST_DIR}/ProgramBench.cpp)
target_link_libraries(bench_program PRIVATE ambiro_program_fixtures)
ambiro_set_warnings(bench_program)
target_compile_definitions(bench_program PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>"
                                                 AMBIRO_TEST_SUPPORT_DIR="${PROJECT_SOURCE_DIR}/tests/support")
add_dependencies(bench_program ambiro)
