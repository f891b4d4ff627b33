# The real program's close button and tray icon under a window manager, with
# a tray started late and with none.
ambiro_add_gtest(e2e_tray_program_tests PULSE XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TrayProgramTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_tray_program_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_tray_program_tests ambiro)
