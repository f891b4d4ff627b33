ambiro_add_gtest(app_localisation_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocalisationTests.cpp
            ${CMAKE_CURRENT_LIST_DIR}/LocalisationTableTests.cpp
    LIBS ambiro_lib)

ambiro_add_gtest(app_typefaces_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/TypefacesTests.cpp
    LIBS ambiro_lib)

ambiro_add_gtest(app_language_switch_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LanguageSwitchTests.cpp
    LIBS ambiro_lib XVFB TIMEOUT 120)
