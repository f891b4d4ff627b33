add_executable(bench_settings ${CMAKE_CURRENT_LIST_DIR}/SettingsBench.cpp)
target_link_libraries(bench_settings PRIVATE ambiro_ui_settings benchmark::benchmark)
ambiro_set_warnings(bench_settings)
