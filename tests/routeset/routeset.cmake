ambiro_add_gtest(routeset_hider_tests LABELS platform
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EndpointHiderTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/platform/FakeEndpointBackend.cpp
    LIBS ambiro_routeset)

ambiro_add_gtest(routeset_program_tests LABELS platform PULSE TIMEOUT 120
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/RoutesetProgramTests.cpp
        ${PROJECT_SOURCE_DIR}/tests/platform/Pactl.cpp
    LIBS ambiro_platform)
target_compile_definitions(routeset_program_tests PRIVATE AMBIRO_BINARY_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(routeset_program_tests routeset)
