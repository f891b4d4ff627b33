# No shell in the program: the tree passes, and planted calls that would hand
# outside text to a shell are caught.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME no_shell_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_no_shell_test.py
            ${PROJECT_SOURCE_DIR}/scripts/check-no-shell ${PROJECT_SOURCE_DIR})
set_tests_properties(no_shell_check PROPERTIES TIMEOUT 60)
ambiro_label_tests(no_shell_check)
