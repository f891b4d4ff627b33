ambiro_add_gtest(ui_main_window_tests LABELS core XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowTests.cpp
    LIBS ambiro_ui_main)
ambiro_add_gtest(ui_main_window_hotkeys_tests LABELS core XVFB TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowHotKeyTests.cpp
    LIBS ambiro_ui_main)
ambiro_add_gtest(ui_language_switch_tests LABELS core XVFB TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageSwitchTests.cpp
    LIBS ambiro_ui_main)
