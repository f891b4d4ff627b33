ambiro_add_gtest(app_data_logger_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataLoggerTests.cpp
    LIBS ambiro_lib)
