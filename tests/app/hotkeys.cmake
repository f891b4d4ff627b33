ambiro_add_gtest(app_hotkeys_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlobalHotKeysTests.cpp
    LIBS ambiro_lib)

ambiro_add_gtest(app_main_window_hotkeys_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainWindowHotKeyTests.cpp
    LIBS ambiro_lib XVFB TIMEOUT 120)
