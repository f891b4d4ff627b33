ambiro_add_gtest(app_database_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseTests.cpp
    LIBS ambiro_lib)

# Also built and run under AddressSanitizer by the sanitizer build (AMBIRO_SANITIZE=address).
ambiro_add_gtest(app_database_fuzz_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseFuzzTests.cpp
    LIBS ambiro_lib)
