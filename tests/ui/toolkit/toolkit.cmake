# Tests that make components run on their own Xvfb: without one, JUCE would
# connect to whatever server answers on ":0.0".
ambiro_add_gtest(ui_toolkit_theme_tests XVFB
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ThemeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TitlebarLookTests.cpp
    LIBS ambiro_ui_toolkit)
ambiro_add_gtest(ui_toolkit_view_tests XVFB
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RibbonTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SkinTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SwitchLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ViewBaseTests.cpp
    LIBS ambiro_ui_toolkit)
ambiro_add_gtest(ui_toolkit_gallery_tests XVFB TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GalleryTests.cpp
    LIBS ambiro_ui_main)

# No display at all: DISPLAY names one that no server holds.
ambiro_add_gtest(ui_toolkit_headless_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadlessTests.cpp
    LIBS ambiro_ui_toolkit)
set_property(TEST ui_toolkit_headless_tests APPEND PROPERTY ENVIRONMENT "DISPLAY=:65000")
