# The rendering stage with the program's head tracker over the fake tracking
# library, which must lie beside the program: it gets a folder of its own.
ambiro_add_gtest(engine_headtracking_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HeadTrackedRenderingTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/audio/hrtf/HrtfTestSupport.cpp
    LIBS ambiro_engine dl)
# SOFA files are opened by the checker process first; this one is built elsewhere.
target_compile_definitions(engine_headtracking_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
set_target_properties(engine_headtracking_tests PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/headtracked)
ambiro_place_fake_gazelink(engine_headtracking_tests)
