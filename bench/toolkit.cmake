add_executable(bench_toolkit ${CMAKE_CURRENT_LIST_DIR}/ToolkitBench.cpp)
target_link_libraries(bench_toolkit PRIVATE ambiro_ui_toolkit benchmark::benchmark)
ambiro_set_warnings(bench_toolkit)
