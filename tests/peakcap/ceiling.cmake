ambiro_add_gtest(peakcap_ceiling_tests LABELS peakcap
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CeilingTests.cpp
    LIBS peakcap)
