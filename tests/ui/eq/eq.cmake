ambiro_add_gtest(ui_eq_tests XVFB
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EqualiserEditorTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LimiterTuningTests.cpp
    LIBS ambiro_ui_eq)
