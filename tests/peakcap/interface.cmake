ambiro_add_gtest(peakcap_interface_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LimiterInterfaceTests.cpp
    LIBS ambiro_peakcap_fixtures)
