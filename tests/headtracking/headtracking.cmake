# The fake head-tracking library. The manager loads libGazelink.so only from
# the folder of the running program, so it is built beside the test programs
# of this folder (and copied beside others that need it). A variant lacks
# one entry point.
function(ambiro_add_fake_gazelink target output)
    add_library(${target} SHARED ${CMAKE_CURRENT_LIST_DIR}/FakeGazelink.cpp)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME ${output}
        NO_SONAME ON
        CXX_VISIBILITY_PRESET hidden
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    ambiro_set_warnings(${target})
endfunction()

ambiro_add_fake_gazelink(ambiro_fake_gazelink Gazelink)
ambiro_add_fake_gazelink(ambiro_fake_gazelink_incomplete GazelinkIncomplete)
target_compile_definitions(ambiro_fake_gazelink_incomplete PRIVATE FAKE_GAZELINK_WITHOUT_REFRESH)

# ambiro_place_fake_gazelink(<test target>): the fake library beside that test program.
function(ambiro_place_fake_gazelink target)
    add_dependencies(${target} ambiro_fake_gazelink ambiro_fake_gazelink_incomplete)
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different
            $<TARGET_FILE:ambiro_fake_gazelink> $<TARGET_FILE:ambiro_fake_gazelink_incomplete>
            $<TARGET_FILE_DIR:${target}>)
endfunction()

ambiro_add_gtest(headtracking_tests
    SOURCES
        ${CMAKE_CURRENT_LIST_DIR}/LibraryBindingTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadTrackingCalibrationTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadTrackingFrameTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadTrackingStartTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/HeadTrackingWatchdogTests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/WatchdogTests.cpp
    LIBS ambiro_headtracking dl)
