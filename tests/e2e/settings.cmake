# The settings pages in the real program, driven with xdotool.
ambiro_add_gtest(e2e_settings_tests PULSE XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SettingsProgramTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_settings_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_settings_tests ambiro)
