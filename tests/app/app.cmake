ambiro_add_gtest(app_commands_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CommandsTests.cpp
    LIBS ambiro_app)
ambiro_add_gtest(app_instance_handover_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstanceHandoverTests.cpp
    LIBS ambiro_app)
# The third failed sign-in shows an alert window, so these run on a private X display.
ambiro_add_gtest(app_user_records_tests XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserRecordsTests.cpp
    LIBS ambiro_app)
