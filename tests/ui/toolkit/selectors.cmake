# The screens' selector; its pop-up list is a desktop window, so it runs on a
# private X display.
ambiro_add_gtest(ui_toolkit_selector_tests XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/FixedComboBoxTests.cpp
    LIBS ambiro_ui_toolkit)
