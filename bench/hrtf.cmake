add_executable(bench_hrtf ${CMAKE_CURRENT_LIST_DIR}/HrtfBench.cpp)
target_link_libraries(bench_hrtf PRIVATE ambiro_hrtf benchmark::benchmark)
ambiro_set_warnings(bench_hrtf)
# SOFA files are opened by the checker process first; this one is built elsewhere.
target_compile_definitions(bench_hrtf PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
