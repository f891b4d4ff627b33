# Every place that opens a page, with a hostile address and a recording
# xdg-open: the address arrives as one argument and no shell runs.
ambiro_add_gtest(app_link_opening_tests XVFB TIMEOUT 120
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LinkOpeningTests.cpp
    LIBS ambiro_app)
