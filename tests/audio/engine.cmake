ambiro_add_gtest(engine_tests LABELS engine
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChannelDetectorTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlockFifoTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/BlockProcessorTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/CaptureInputTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/StreamResamplerTests.cpp
    LIBS ambiro_lib)

ambiro_add_gtest(engine_ui_tests LABELS engine XVFB
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/LimiterTuningTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AudioComponentTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/platform/FakeEndpointBackend.cpp
    LIBS ambiro_lib)

# Its own program: it replaces the global allocation operators.
ambiro_add_gtest(engine_allocation_tests LABELS engine
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AudioThreadAllocationTests.cpp
    LIBS ambiro_lib)
