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
    LIBS ambiro_lib)
