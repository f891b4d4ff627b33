add_executable(bench_engine ${CMAKE_CURRENT_LIST_DIR}/EngineBench.cpp)
target_link_libraries(bench_engine PRIVATE ambiro_engine benchmark::benchmark)
ambiro_set_warnings(bench_engine)
# SOFA files are opened by the checker process first; this one is built elsewhere.
target_compile_definitions(bench_engine PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
