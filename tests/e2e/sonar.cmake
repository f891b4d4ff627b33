# The Sonar window and edge panel of the real program over a stand-in game.
ambiro_add_gtest(e2e_sonar_program_tests PULSE XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SonarProgramTests.cpp
    LIBS ambiro_program_fixtures ambiro_platform ambiro_core Xext)
target_compile_definitions(e2e_sonar_program_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_sonar_program_tests ambiro)
