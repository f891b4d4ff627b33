ambiro_add_gtest(core_data_logger_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DataLoggerTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_database_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseTests.cpp
    LIBS ambiro_core)

# Also built and run under AddressSanitizer by the sanitizer build (AMBIRO_SANITIZE=address).
ambiro_add_gtest(core_database_fuzz_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DatabaseFuzzTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_helpers_tests XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreHelpersTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_hotkeys_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlobalHotKeysTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_localisation_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalisationTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/LocalisationTableTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_typefaces_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TypefacesTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_paths_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppPathsTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_start_values_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StartValuesTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/SavedValueRangesTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/CurrentHeadsetTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_state_file_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateFileTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_state_tree_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StateTreeTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/StateReactionsTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_user_settings_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserSettingsTests.cpp
    LIBS ambiro_core)
ambiro_add_gtest(core_worker_threads_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/WorkerThreadsTests.cpp
    LIBS ambiro_core ambiro_test_environment)
