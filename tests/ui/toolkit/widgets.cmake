# The reusable widgets, the GIF player, dialog boxes and alert windows. The
# components use the desktop (animator, alerts): they run on a private X display.
ambiro_add_gtest(ui_toolkit_widget_tests XVFB
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DialogAlertTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/GifTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/InAppMessageTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/TrayTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WidgetTests.cpp
    LIBS ambiro_ui_toolkit)

# The embedded browser runs the real WebKit in a child process on the private display.
ambiro_add_gtest(ui_toolkit_browser_tests XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/BrowserTests.cpp
    LIBS ambiro_ui_toolkit)

# Contact sheets of the widgets, dialogs and alerts (PNG artefacts under widgets/):
# an artefact writer, which scripts/test runs apart from the tests.
ambiro_add_gtest(ui_toolkit_widget_gallery_tests LABELS artefacts XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WidgetsGallery.cpp
    LIBS ambiro_ui_toolkit)
