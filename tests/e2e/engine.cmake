ambiro_add_gtest(engine_e2e_tests LABELS engine e2e PULSE XVFB TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineEndToEndTests.cpp ${PROJECT_SOURCE_DIR}/tests/platform/Pactl.cpp
    LIBS ambiro_engine)
