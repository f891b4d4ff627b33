# The first-time setup screens' controllers against the loopback web server,
# and their looks (PNG artefacts and contact sheets). Alerts need a display.
ambiro_add_gtest(ui_setup_screen_tests XVFB TIMEOUT 300
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SetupScreensTests.cpp
    LIBS ambiro_app)

# The web-store screen and the in-app links that open it.
ambiro_add_gtest(ui_setup_web_store_tests XVFB TIMEOUT 300
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/WebStoreTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InAppLinkTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InAppStoreTests.cpp
    LIBS ambiro_ui_setup ambiro_ui_home)
