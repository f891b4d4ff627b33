add_executable(bench_web
    ${CMAKE_CURRENT_LIST_DIR}/WebBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_link_libraries(bench_web PRIVATE ambiro_hrtf benchmark::benchmark)
target_compile_definitions(bench_web PRIVATE AMBIRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
ambiro_set_warnings(bench_web)
