add_executable(bench_peakcap ${CMAKE_CURRENT_LIST_DIR}/PeakcapBench.cpp)
target_link_libraries(bench_peakcap PRIVATE ambiro_peakcap_fixtures benchmark::benchmark ${CMAKE_DL_LIBS})
ambiro_set_warnings(bench_peakcap)
