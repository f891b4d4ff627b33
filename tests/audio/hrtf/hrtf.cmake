ambiro_add_gtest(hrtf_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HrtfTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HrtfSetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SofaReaderTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HRTFManagerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ConvolutionEngineTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PannerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/RendererTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadphoneEqTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SofaCheckerTests.cpp
    LIBS ambiro_hrtf)
# SOFA files are opened by the checker process first; this one is built elsewhere.
target_compile_definitions(hrtf_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")

# Its own program: it replaces the global allocation operators.
ambiro_add_gtest(hrtf_allocation_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RenderingAllocationTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HrtfTestSupport.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounting.cpp
    LIBS ambiro_hrtf)
target_compile_definitions(hrtf_allocation_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")

# The manager's web paths against the loopback web server.
ambiro_add_gtest(hrtf_web_flow_tests TIMEOUT 180
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HrtfTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HrtfWebFlowTests.cpp
    LIBS ambiro_hrtf)
target_compile_definitions(hrtf_web_flow_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
