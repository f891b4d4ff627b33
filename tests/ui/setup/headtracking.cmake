# The head-tracking step of the first-time setup over fake cameras, with and
# without the fake tracking library, with its screenshots.
ambiro_add_gtest(ui_setup_head_tracking_tests XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/FTUIHeadTrackingTests.cpp
    LIBS ambiro_ui_setup dl)
ambiro_place_fake_gazelink(ui_setup_head_tracking_tests)
