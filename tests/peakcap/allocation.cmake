# The allocation count replaces malloc and operator new, which sanitizers replace themselves.
if(NOT AMBIRO_SANITIZE)
    ambiro_add_gtest(peakcap_allocation_tests
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/AllocationTests.cpp
        LIBS ambiro_peakcap_fixtures)
endif()
