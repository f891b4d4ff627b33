# The start-up readers of the stored resource files, over a generated data folder.
ambiro_add_gtest(web_resource_reader_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResourceReaderTests.cpp
    LIBS ambiro_web ambiro_ui_toolkit)
