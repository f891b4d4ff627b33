ambiro_add_gtest(hrtf_tests LABELS hrtf
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HrtfTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HrtfSetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SofaReaderTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HRTFManagerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ConvolutionEngineTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PannerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RendererTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadphoneEqTests.cpp
    LIBS ambiro_hrtf)

# The manager's web paths against the loopback web server.
ambiro_add_gtest(hrtf_web_flow_tests LABELS hrtf web TIMEOUT 180
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HrtfTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HrtfWebFlowTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp
    LIBS ambiro_hrtf)
