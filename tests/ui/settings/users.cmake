# The users page with its services replaced, with its screenshots.
ambiro_add_gtest(ui_settings_users_page_tests XVFB TIMEOUT 240
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/UsersPageTests.cpp
    LIBS ambiro_ui_settings)
