add_executable(bench_widgets ${CMAKE_CURRENT_LIST_DIR}/WidgetsBench.cpp)
target_link_libraries(bench_widgets PRIVATE ambiro_ui_toolkit benchmark::benchmark)
ambiro_set_warnings(bench_widgets)
