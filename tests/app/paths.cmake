ambiro_add_gtest(app_paths_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppPathsTests.cpp
    LIBS ambiro_lib)
