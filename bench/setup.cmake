add_executable(bench_setup
    ${CMAKE_CURRENT_LIST_DIR}/SetupBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/TestEnvironment.cpp)
target_link_libraries(bench_setup PRIVATE ambiro_app benchmark::benchmark)
target_compile_definitions(bench_setup PRIVATE AMBIRO_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
ambiro_set_warnings(bench_setup)
