ambiro_add_gtest(platform_camera_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CameraTests.cpp
    LIBS ambiro_platform)
