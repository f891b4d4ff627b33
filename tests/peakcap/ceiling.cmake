ambiro_add_gtest(peakcap_ceiling_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CeilingTests.cpp
    LIBS ambiro_peakcap_fixtures)
