# Runs the real program: it must be built first.
ambiro_add_gtest(e2e_startup_tests XVFB TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartupTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_startup_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_startup_tests ambiro)

# The real program against a private sound server.
ambiro_add_gtest(e2e_crash_recovery_tests PULSE XVFB TIMEOUT 120
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CrashRecoveryTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_crash_recovery_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_crash_recovery_tests ambiro)
