ambiro_add_gtest(engine_e2e_tests LABELS engine e2e PULSE XVFB TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/Pactl.cpp
    LIBS ambiro_engine)
# SOFA files are opened by the checker process first; this one is built elsewhere.
target_compile_definitions(engine_e2e_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
