ambiro_add_gtest(ui_toolkit_theme_tests LABELS toolkit
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ThemeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TitlebarLookTests.cpp
    LIBS ambiro_ui_toolkit)
ambiro_add_gtest(ui_toolkit_view_tests LABELS toolkit
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RibbonTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SkinTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SwitchLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ViewBaseTests.cpp
    LIBS ambiro_ui_toolkit)
ambiro_add_gtest(ui_toolkit_gallery_tests LABELS toolkit XVFB TIMEOUT 600
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GalleryTests.cpp
    LIBS ambiro_ui_main)
