# Adding a signed-in user to this device, against the loopback server.
ambiro_add_gtest(app_registration_tests LABELS web XVFB
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserRegistrationTests.cpp
    LIBS ambiro_app)
target_compile_definitions(app_registration_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")
