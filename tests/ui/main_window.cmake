ambiro_add_gtest(ui_main_window_tests LABELS core XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTests.cpp
    LIBS ambiro_lib)
