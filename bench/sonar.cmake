add_executable(bench_sonar ${CMAKE_CURRENT_LIST_DIR}/SonarBench.cpp)
target_link_libraries(bench_sonar PRIVATE ambiro_ui_sonar benchmark::benchmark)
ambiro_set_warnings(bench_sonar)
