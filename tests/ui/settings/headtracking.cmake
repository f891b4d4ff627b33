# The head-tracking settings page over fake cameras and the fake tracking
# library (usable, unusable, none), with its screenshots.
ambiro_add_gtest(ui_settings_head_tracking_page_tests XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HeadTrackingPageTests.cpp
    LIBS ambiro_ui_settings dl)
ambiro_place_fake_gazelink(ui_settings_head_tracking_page_tests)
