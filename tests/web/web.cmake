# The web client against the loopback server of tests/support/webserver.py.
set(AMBIRO_WEB_TEST_SUPPORT ${PROJECT_SOURCE_DIR}/tests/support/LoopbackWebServer.cpp)

ambiro_add_gtest(web_in_app_message_tests LABELS web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InAppMessageQueueTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)

ambiro_add_gtest(web_api_client_tests LABELS web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ApiClientTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)

ambiro_add_gtest(web_status_check_tests LABELS web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/StatusCheckTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)

ambiro_add_gtest(web_hrtf_pull_tests LABELS web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HrtfPullTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)

ambiro_add_gtest(web_hrtf_download_tests LABELS web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HrtfDownloadTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)

ambiro_add_gtest(web_hostile_server_tests LABELS web TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostileServerTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)

ambiro_add_gtest(web_resource_manager_tests LABELS resources web TIMEOUT 300
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ResourceManagerTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)

ambiro_add_gtest(web_installer_tests LABELS resources web
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstallerTests.cpp ${AMBIRO_WEB_TEST_SUPPORT}
    LIBS ambiro_web)
