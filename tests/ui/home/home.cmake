# The home screen's controller and skin, with injected endpoints and commands.
ambiro_add_gtest(ui_home_tests XVFB TIMEOUT 120
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/HomeControllerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HomeChoiceTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HomeVolumeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HomeSkinTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HomeTourTests.cpp
    LIBS ambiro_ui_home)
