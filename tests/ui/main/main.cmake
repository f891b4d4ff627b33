ambiro_add_gtest(ui_main_window_tests XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTests.cpp
    LIBS ambiro_ui_main)
ambiro_add_gtest(ui_main_window_hotkeys_tests XVFB TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowHotKeyTests.cpp
    LIBS ambiro_ui_main)
ambiro_add_gtest(ui_language_switch_tests XVFB TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageSwitchTests.cpp
    LIBS ambiro_ui_main)
ambiro_add_gtest(ui_main_headphone_outputs_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadphoneOutputsTests.cpp
    LIBS ambiro_ui_main)
ambiro_add_gtest(ui_main_commands_tests XVFB TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainComponentCommandsTests.cpp
    LIBS ambiro_ui_main)
