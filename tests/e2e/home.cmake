# The program as a registered user starts it, against a private sound server.
ambiro_add_gtest(e2e_home_startup_tests PULSE XVFB TIMEOUT 300
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HomeStartupTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_home_startup_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_home_startup_tests ambiro)

# The registered player's road at its edges: an unreadable HRTF file, the
# headphones in use going away, every real output going away.
ambiro_add_gtest(e2e_road_edges_tests PULSE XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RoadEdgesTests.cpp
    LIBS ambiro_program_fixtures ambiro_core)
target_compile_definitions(e2e_road_edges_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_road_edges_tests ambiro)
