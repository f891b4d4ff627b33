# Runs the real program against the loopback web server: it must be built first.
ambiro_add_gtest(e2e_web_startup_tests LABELS web XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WebStartupTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_web_startup_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_web_startup_tests ambiro)
