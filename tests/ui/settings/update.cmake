# The update page against the loopback web server, with its screenshots.
ambiro_add_gtest(ui_settings_update_page_tests XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UpdatePageTests.cpp
    LIBS ambiro_ui_settings)
