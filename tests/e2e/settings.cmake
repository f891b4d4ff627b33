# The settings pages in the real program, driven with xdotool.
ambiro_add_gtest(e2e_settings_tests PULSE XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SettingsProgramTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ProgramFixtures.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RunningProgram.cpp
        ${PROJECT_SOURCE_DIR}/tests/platform/Pactl.cpp
    LIBS ambiro_core)
target_compile_definitions(e2e_settings_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_settings_tests ambiro)
