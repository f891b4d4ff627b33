# The real program quit by signals at random moments, with sound playing.
ambiro_add_gtest(e2e_quit_signal_tests PULSE XVFB TIMEOUT 600
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/QuitSignalTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_quit_signal_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_quit_signal_tests ambiro)
