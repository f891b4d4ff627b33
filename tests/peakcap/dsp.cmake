ambiro_add_gtest(peakcap_dsp_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DspBlocksTests.cpp
    LIBS peakcap_core)
