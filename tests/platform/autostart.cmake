# The log-on start entry, checked with desktop-file-validate and GLib.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AMBIRO_TEST_GIO REQUIRED IMPORTED_TARGET gio-unix-2.0)
ambiro_add_gtest(platform_autostart_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AutostartStoreTests.cpp
    LIBS ambiro_platform PkgConfig::AMBIRO_TEST_GIO)
