ambiro_add_gtest(app_state_tree_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateTreeTests.cpp
    LIBS ambiro_lib)
