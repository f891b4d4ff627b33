# The real program with stored resources and the loopback web service,
# against a private sound server and display.
ambiro_add_gtest(e2e_stored_resources_tests LABELS web PULSE XVFB TIMEOUT 300
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/StoredResourcesTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp
    LIBS ambiro_program_fixtures ambiro_hrtf)
target_compile_definitions(e2e_stored_resources_tests PRIVATE AMBIRO_PROGRAM="$<TARGET_FILE:ambiro>")
add_dependencies(e2e_stored_resources_tests ambiro)
