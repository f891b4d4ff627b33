ambiro_add_gtest(platform_endpoint_tests LABELS platform
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EndpointControlTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/VolumeChangeListenerTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FakeEndpointBackend.cpp
    LIBS ambiro_lib)

ambiro_add_gtest(platform_pulse_tests LABELS platform PULSE TIMEOUT 120
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PulseIntegrationTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Pactl.cpp
    LIBS ambiro_lib)
