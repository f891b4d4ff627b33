# The head-tracking, users and updates pages in the real program, driven with
# xdotool, against the loopback web service and a private sound server.
ambiro_add_gtest(e2e_settings_pages_tests PULSE XVFB TIMEOUT 600
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SettingsPagesProgramTests.cpp
    LIBS ambiro_program_fixtures ambiro_core sodium)
target_compile_definitions(e2e_settings_pages_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_settings_pages_tests ambiro)
