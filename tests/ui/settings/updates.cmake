# The updates page with its services replaced and against the loopback web
# server, with its screenshots.
ambiro_add_gtest(ui_settings_updates_page_tests XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UpdatesPageTests.cpp
    LIBS ambiro_ui_settings)
