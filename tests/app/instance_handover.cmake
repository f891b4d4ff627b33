ambiro_add_gtest(app_instance_handover_tests LABELS core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/InstanceHandoverTests.cpp
    LIBS ambiro_lib)
