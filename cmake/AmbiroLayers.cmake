# ambiro_add_layer(<target> SOURCES <file>... [LINKS <target>...])
#
# One folder of the program as a static library of its own. Its sources are
# listed explicitly, and it links only the folders below it, so a call that
# runs up a floor fails to link in every program that stops below (the tests
# of each folder link just that folder). scripts/check-layers checks the
# includes themselves.
function(ambiro_add_layer target)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})

    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_LINKS})
    ambiro_set_warnings(${target})
endfunction()
