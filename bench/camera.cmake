add_executable(bench_camera ${CMAKE_CURRENT_LIST_DIR}/CameraBench.cpp)
target_link_libraries(bench_camera PRIVATE ambiro_platform benchmark::benchmark)
ambiro_set_warnings(bench_camera)
