find_package(PkgConfig REQUIRED)
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)

ambiro_add_gtest(peakcap_truepeak_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TruePeakComplianceTests.cpp
    LIBS ambiro_peakcap_fixtures peakcap_core PkgConfig::EBUR128)
