# The third failed sign-in shows an alert window, so these run on a private X display.
ambiro_add_gtest(app_user_records_tests LABELS core XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserRecordsTests.cpp ${CMAKE_CURRENT_LIST_DIR}/UserSettingsTests.cpp
    LIBS ambiro_lib)
