ambiro_add_gtest(app_commands_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandsTests.cpp
    LIBS ambiro_lib)
