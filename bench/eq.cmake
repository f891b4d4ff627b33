add_executable(bench_eq ${CMAKE_CURRENT_LIST_DIR}/EqualiserBench.cpp)
target_link_libraries(bench_eq PRIVATE ambiro_eq benchmark::benchmark)
ambiro_set_warnings(bench_eq)
