# The edge panel's placement, without a display.
ambiro_add_gtest(ui_sonar_placement_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EdgePanelPlacementTests.cpp
    LIBS ambiro_ui_sonar)

# The edge panel window and the Sonar screen on a private X display, with pictures.
ambiro_add_gtest(ui_sonar_tests XVFB TIMEOUT 300
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EdgePanelWindowTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SonarViewTests.cpp
    LIBS ambiro_ui_sonar Xext)
