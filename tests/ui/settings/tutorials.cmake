# The tutorials page over a database made in the test, with its screenshots.
ambiro_add_gtest(ui_settings_tutorials_page_tests XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/TutorialsPageTests.cpp
    LIBS ambiro_ui_settings)
