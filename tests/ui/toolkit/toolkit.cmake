ambiro_add_gtest(ui_toolkit_theme_tests LABELS toolkit
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ThemeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TitlebarLookTests.cpp
    LIBS ambiro_ui_toolkit)
