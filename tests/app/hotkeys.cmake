ambiro_add_gtest(app_hotkeys_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GlobalHotKeysTests.cpp
    LIBS ambiro_lib)
