# The updates page with its services replaced and against the loopback web
# server, with its screenshots.
ambiro_add_gtest(ui_settings_updates_page_tests LABELS settings2 XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UpdatesPageTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp
    LIBS ambiro_ui_settings)
