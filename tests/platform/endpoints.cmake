ambiro_add_gtest(platform_endpoint_tests LABELS platform
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EndpointControlTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VolumeChangeListenerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FakeEndpointBackend.cpp
    LIBS ambiro_lib)
