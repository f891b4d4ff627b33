# The skin's looks drawn into images without a display, and their gallery.
ambiro_add_gtest(ui_toolkit_looks_tests LABELS looks
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AlertButtonLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ButtonLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ComboSliderLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LookThemeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PushButtonLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TextLookTests.cpp
    LIBS ambiro_ui_toolkit)
