ambiro_add_gtest(platform_x11_hotkeys_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/X11HotKeyTests.cpp
    LIBS ambiro_core XVFB TIMEOUT 120)

ambiro_add_gtest(platform_x11_window_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/X11WindowHelperTests.cpp
    LIBS ambiro_platform Xext XVFB TIMEOUT 120)
