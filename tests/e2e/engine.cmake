ambiro_add_gtest(engine_e2e_tests LABELS engine PULSE XVFB TIMEOUT 180
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/EngineEndToEndTests.cpp
    LIBS ambiro_program_fixtures ambiro_engine)
# SOFA files are opened by the checker process first; this one is built elsewhere.
target_compile_definitions(engine_e2e_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")

# The road under real conditions: a steady stream watched for gaps, server
# restarts, an unloaded virtual device, a busy machine.
pkg_check_modules(AMBIRO_PULSE_SIMPLE REQUIRED IMPORTED_TARGET libpulse-simple)
ambiro_add_gtest(engine_road_tests LABELS engine PULSE XVFB TIMEOUT 400
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/EngineRoadTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/MachineStallWatch.cpp
    LIBS ambiro_program_fixtures ambiro_engine PkgConfig::AMBIRO_PULSE_SIMPLE)
target_compile_definitions(engine_road_tests PRIVATE AMBIRO_SOFA_CHECKER="$<TARGET_FILE:ambiro-sofa-check>")

# The same steady stream for ten minutes: run it with ctest -L soak.
add_test(NAME engine_soak_test
    COMMAND ${AMBIRO_TEST_SUPPORT_DIR}/with-pulse ${AMBIRO_TEST_SUPPORT_DIR}/with-xvfb $<TARGET_FILE:engine_road_tests>
            --gtest_filter=EngineRoad.SteadySinesPlayWithoutAGap)
set_tests_properties(engine_soak_test PROPERTIES
    LABELS soak
    TIMEOUT 900
    ENVIRONMENT "AMBIRO_SOAK_SECONDS=600;AMBIRO_ARTIFACT_DIR=${AMBIRO_ARTIFACT_DIR};AMBIRO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

# Every core busy with a spinning shell for a minute: run it with ctest -L load.
add_test(NAME engine_load_test
    COMMAND ${AMBIRO_TEST_SUPPORT_DIR}/with-pulse ${AMBIRO_TEST_SUPPORT_DIR}/with-xvfb $<TARGET_FILE:engine_road_tests>
            --gtest_filter=EngineRoad.EveryCoreBusyLosesNothing)
set_tests_properties(engine_load_test PROPERTIES
    LABELS load
    TIMEOUT 300
    ENVIRONMENT "AMBIRO_LOAD_TEST=1;AMBIRO_ARTIFACT_DIR=${AMBIRO_ARTIFACT_DIR};AMBIRO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

# The same minute as a user without rtkit runs it: the process may not raise
# any thread to real-time scheduling (setpriv drops the capability even from root).
add_test(NAME engine_load_test_without_realtime
    COMMAND setpriv --inh-caps=-sys_nice --bounding-set=-sys_nice
            ${AMBIRO_TEST_SUPPORT_DIR}/with-pulse ${AMBIRO_TEST_SUPPORT_DIR}/with-xvfb $<TARGET_FILE:engine_road_tests>
            --gtest_filter=EngineRoad.EveryCoreBusyLosesNothing)
set_tests_properties(engine_load_test_without_realtime PROPERTIES
    LABELS load
    TIMEOUT 300
    ENVIRONMENT "AMBIRO_LOAD_TEST=1;AMBIRO_REALTIME_REFUSED=1;AMBIRO_ARTIFACT_DIR=${AMBIRO_ARTIFACT_DIR};AMBIRO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")

# Alone on the machine: they measure the road under a load they make themselves.
set_tests_properties(engine_road_tests engine_soak_test engine_load_test engine_load_test_without_realtime
    PROPERTIES RUN_SERIAL TRUE)
