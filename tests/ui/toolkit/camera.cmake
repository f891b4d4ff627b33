# The camera list, choice and preview that both head-tracking screens share,
# over fake cameras and the fake tracking library.
ambiro_add_gtest(ui_camera_picker_tests XVFB
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/CameraPickerTests.cpp
    LIBS ambiro_ui_toolkit dl)
ambiro_place_fake_gazelink(ui_camera_picker_tests)
