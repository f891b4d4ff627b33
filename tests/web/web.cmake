ambiro_add_gtest(web_in_app_message_tests LABELS web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InAppMessageQueueTests.cpp
    LIBS ambiro_web)
