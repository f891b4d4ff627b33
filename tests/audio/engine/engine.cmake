ambiro_add_gtest(engine_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChannelDetectorTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlockFifoTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlockProcessorTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CaptureInputTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DriftTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SteeringAtRestTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StallRecoveryTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/OutputOpenerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StreamResamplerTests.cpp
    LIBS ambiro_engine)

ambiro_add_gtest(engine_endpoint_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EndpointControlTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VolumeChangeListenerTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/platform/FakeEndpointBackend.cpp
    LIBS ambiro_engine)

# The engine with its limiter tuning window, which the interface supplies.
ambiro_add_gtest(engine_ui_tests XVFB
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AudioComponentTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/platform/FakeEndpointBackend.cpp
    LIBS ambiro_ui_eq)

# Its own program: it replaces the global allocation operators.
ambiro_add_gtest(engine_allocation_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioThreadAllocationTests.cpp ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounting.cpp
    LIBS ambiro_engine)

# The silence skip against the real stages: its own program, since it loads
# an HRTF set into the process-wide manager.
ambiro_add_gtest(engine_silence_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SilenceSkipTests.cpp
    LIBS ambiro_engine)
target_compile_definitions(engine_silence_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
