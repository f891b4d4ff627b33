ambiro_add_gtest(app_state_file_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateFileTests.cpp
    LIBS ambiro_lib)
