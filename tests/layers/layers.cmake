# The layering check: the tree passes, and planted includes that run up a
# floor or between two folders of one floor are caught.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME layers_check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.py
            ${PROJECT_SOURCE_DIR}/scripts/check-layers ${PROJECT_SOURCE_DIR})
set_tests_properties(layers_check PROPERTIES TIMEOUT 60)
ambiro_label_tests(layers_check)
