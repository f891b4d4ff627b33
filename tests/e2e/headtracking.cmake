# Starts the real program with and without a tracking library beside it.
ambiro_add_gtest(e2e_headtracking_tests LABELS headtracking XVFB TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadTrackingStartupTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_headtracking_tests PRIVATE
    AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>"
    AMBIRO_FAKE_GAZELINK="$<TARGET_FILE:ambiro_fake_gazelink>")
add_dependencies(e2e_headtracking_tests ambiro ambiro_fake_gazelink)
