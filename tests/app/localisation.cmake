ambiro_add_gtest(app_localisation_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalisationTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/LocalisationTableTests.cpp
    LIBS ambiro_lib)
