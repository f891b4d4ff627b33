# The main window's output upkeep against a private sound server.
ambiro_add_gtest(e2e_main_window_outputs_tests PULSE XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/MainWindowOutputsTests.cpp
    LIBS ambiro_program_fixtures ambiro_ui_main PkgConfig::AMBIRO_PULSE_SIMPLE)

# The real program: its first frame, what it costs while idle, and a second
# start bringing a hidden window back.
ambiro_add_gtest(e2e_main_window_program_tests PULSE XVFB TIMEOUT 240
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowProgramTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_main_window_program_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_main_window_program_tests ambiro)
