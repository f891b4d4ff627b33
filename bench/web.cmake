add_executable(bench_web ${CMAKE_CURRENT_LIST_DIR}/WebBench.cpp)
target_link_libraries(bench_web PRIVATE ambiro_hrtf ambiro_test_environment benchmark::benchmark)
ambiro_set_warnings(bench_web)
# SOFA files are opened by the checker process first; this one is built elsewhere.
target_compile_definitions(bench_web PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
