# Contact sheets of the settings pages in both themes and languages (artefacts).
ambiro_add_gtest(ui_settings_sheet_tests XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/SettingsSheetTests.cpp
    LIBS ambiro_ui_settings)
