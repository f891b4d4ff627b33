ambiro_add_gtest(platform_device_type_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PulseAudioDeviceTypeTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/FakeEndpointBackend.cpp
    LIBS ambiro_platform)

# Against a private sound server, through the engine's endpoint control.
ambiro_add_gtest(platform_pulse_tests PULSE TIMEOUT 120
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PulseIntegrationTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Pactl.cpp
    LIBS ambiro_engine)

ambiro_add_gtest(platform_pulse_restart_tests PULSE TIMEOUT 60
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/PulseRestartTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/Pactl.cpp
    LIBS ambiro_engine)
