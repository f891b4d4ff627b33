# The direction wheel and ring and the headset chooser, drawn into images
# without a display.
ambiro_add_gtest(ui_toolkit_wheel_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/DirectionRingTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/DirectionWheelTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/ViewStylingTests.cpp
    LIBS ambiro_ui_toolkit)
set_property(TEST ui_toolkit_wheel_tests APPEND PROPERTY ENVIRONMENT "DISPLAY=:65000")
ambiro_add_gtest(ui_toolkit_chooser_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HeadsetChooserTests.cpp
    LIBS ambiro_ui_toolkit ambiro_ui_home)
set_property(TEST ui_toolkit_chooser_tests APPEND PROPERTY ENVIRONMENT "DISPLAY=:65000")
# Their pictures for a person to look at: an artefact writer, run apart from the tests.
ambiro_add_gtest(ui_toolkit_chooser_snapshots LABELS artefacts
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/ChooserSnapshots.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WheelSnapshots.cpp
    LIBS ambiro_ui_toolkit ambiro_web)
set_property(TEST ui_toolkit_chooser_snapshots APPEND PROPERTY ENVIRONMENT "DISPLAY=:65000")
