# A caller written in C, linking the shared library through its header only.
add_executable(peakcap_c_program ${CMAKE_CURRENT_LIST_DIR}/PeakcapCProgram.c)
set_target_properties(peakcap_c_program PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
target_compile_options(peakcap_c_program PRIVATE -Wall -Wextra -pedantic)
target_link_libraries(peakcap_c_program PRIVATE peakcap m)
add_test(NAME peakcap_c_program COMMAND peakcap_c_program)

add_test(NAME peakcap_exports COMMAND ${CMAKE_CURRENT_LIST_DIR}/check-exports.sh $<TARGET_FILE:peakcap>)

set_tests_properties(peakcap_c_program peakcap_exports PROPERTIES TIMEOUT 60)
ambiro_label_tests(peakcap_c_program peakcap_exports)
