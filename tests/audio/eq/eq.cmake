ambiro_add_gtest(eq_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EqualiserParameterTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EqualiserRealtimeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SixBandEqualiserTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SpectrumAnalyserTests.cpp
    LIBS ambiro_eq)
