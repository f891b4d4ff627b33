ambiro_add_gtest(app_start_values_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartValuesTests.cpp
    LIBS ambiro_lib)
