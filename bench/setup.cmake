add_executable(bench_setup ${CMAKE_CURRENT_LIST_DIR}/SetupBench.cpp)
target_link_libraries(bench_setup PRIVATE ambiro_app ambiro_test_environment benchmark::benchmark)
target_compile_definitions(bench_setup PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
ambiro_set_warnings(bench_setup)
