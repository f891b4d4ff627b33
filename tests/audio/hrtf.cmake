ambiro_add_gtest(hrtf_tests LABELS hrtf
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HrtfTestSupport.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HrtfSetTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SofaReaderTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HRTFManagerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ConvolutionEngineTests.cpp
    LIBS ambiro_lib)
