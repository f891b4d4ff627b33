ambiro_add_gtest(platform_system_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExternalUrlTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/ProcessListTests.cpp
    LIBS ambiro_platform)
