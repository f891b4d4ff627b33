# The shared-edge rule of the edge panel and the Sonar settings page.
ambiro_add_gtest(ui_toolkit_display_edge_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DisplayEdgeTests.cpp
    LIBS ambiro_ui_toolkit)
