# The web client against the loopback server of tests/support/webserver.py.

ambiro_add_gtest(web_in_app_message_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InAppMessageQueueTests.cpp
    LIBS ambiro_web)

ambiro_add_gtest(web_api_client_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApiClientTests.cpp
    LIBS ambiro_web)

ambiro_add_gtest(web_status_check_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatusCheckTests.cpp
    LIBS ambiro_web)

ambiro_add_gtest(web_hrtf_pull_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HrtfPullTests.cpp
    LIBS ambiro_web)

ambiro_add_gtest(web_hrtf_download_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HrtfDownloadTests.cpp
    LIBS ambiro_web)

ambiro_add_gtest(web_hostile_server_tests TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostileServerTests.cpp
    LIBS ambiro_web)

ambiro_add_gtest(web_resource_manager_tests TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResourceManagerTests.cpp
    LIBS ambiro_web)

ambiro_add_gtest(web_installer_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallerTests.cpp
    LIBS ambiro_web)
