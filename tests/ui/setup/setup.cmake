# The first-time setup screens' controllers against the loopback web server,
# and their looks (PNG artefacts and contact sheets). Alerts need a display.
ambiro_add_gtest(ui_setup_screen_tests LABELS setup XVFB TIMEOUT 300
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SetupScreensTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp
    LIBS ambiro_app)
