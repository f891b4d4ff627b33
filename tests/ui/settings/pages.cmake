# The General, Audio and Accessibility pages with their services replaced
# (the shortcut editor is an alert window: a display is needed).
ambiro_add_gtest(ui_settings_page_tests XVFB TIMEOUT 180
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/GeneralPageTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/AudioPageTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SonarPageTests.cpp
    LIBS ambiro_ui_settings)
