# Runs the real program: it must be built first.
ambiro_add_gtest(e2e_startup_tests LABELS core XVFB TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTests.cpp ${CMAKE_CURRENT_LIST_DIR}/RunningProgram.cpp
    LIBS ambiro_core)
target_compile_definitions(e2e_startup_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_startup_tests ambiro)
