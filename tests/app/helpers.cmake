ambiro_add_gtest(app_core_helpers_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreHelpersTests.cpp
    LIBS ambiro_lib XVFB)
