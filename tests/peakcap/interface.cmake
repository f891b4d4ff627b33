ambiro_add_gtest(peakcap_interface_tests LABELS peakcap
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LimiterInterfaceTests.cpp
    LIBS peakcap)
