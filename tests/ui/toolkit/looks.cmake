# The skin's looks drawn into images without a display, and their gallery.
ambiro_add_gtest(ui_toolkit_looks_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/AlertButtonLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ButtonLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ComboSliderLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/EmptyAreaLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LookStateTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/LookThemeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/PushButtonLookTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TextLookTests.cpp
    LIBS ambiro_ui_toolkit)

# Alert windows need the screens' list, and focus a window: these run on a private X display.
ambiro_add_gtest(ui_toolkit_looks_window_tests XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AlertWindowLookTests.cpp
    LIBS ambiro_ui_toolkit)

# The looks' contact sheets: an artefact writer, run apart from the tests.
# It also writes the contrast of every look's text in every state and theme (looks/contrast.txt).
ambiro_add_gtest(ui_toolkit_looks_gallery LABELS artefacts XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LooksGallery.cpp ${CMAKE_CURRENT_LIST_DIR}/LookContrast.cpp
    LIBS ambiro_ui_toolkit)
