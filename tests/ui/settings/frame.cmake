# The settings pages' common frame, drawn without a display.
ambiro_add_gtest(ui_settings_frame_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SettingsFrameTests.cpp
    LIBS ambiro_ui_settings)
