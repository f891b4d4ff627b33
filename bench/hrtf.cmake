add_executable(bench_hrtf ${CMAKE_CURRENT_LIST_DIR}/HrtfBench.cpp)
target_link_libraries(bench_hrtf PRIVATE ambiro_hrtf benchmark::benchmark)
ambiro_set_warnings(bench_hrtf)
