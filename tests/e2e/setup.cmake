# A newcomer's walk through the first-time setup: the real program against
# the local stand-in service, driven with xdotool on a private display, with
# a private sound server.
ambiro_add_gtest(e2e_setup_walk_tests PULSE XVFB TIMEOUT 600
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SetupWalkTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_setup_walk_tests PRIVATE
    AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>"
    AMBIRO_POINT_AT_SERVICE="$<TARGET_FILE:ambiro-point-at-service>"
    AMBIRO_RUN_WITH_STANDIN="${PROJECT_SOURCE_DIR}/tools/standin/run-with-standin")
add_dependencies(e2e_setup_walk_tests ambiro ambiro-point-at-service)
