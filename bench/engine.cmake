add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp)
target_link_libraries(bench_engine PRIVATE ambiro_engine benchmark::benchmark)
ambiro_set_warnings(bench_engine)
