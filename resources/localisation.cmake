# The localisation key constants are generated from the English table at build
# time (into the build folder), so the code can only name keys the table holds.
set(localisation_table ${CMAKE_CURRENT_LIST_DIR}/embedded/localisation/localisation_english.txt)
set(localisation_keys_header ${CMAKE_BINARY_DIR}/generated/core/LocalisationKeys.h)
set(localisation_generator ${PROJECT_SOURCE_DIR}/scripts/generate-localisation-keys.cmake)

add_custom_command(
    OUTPUT ${localisation_keys_header}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${localisation_table} -DOUTPUT=${localisation_keys_header}
            -P ${localisation_generator}
    DEPENDS ${localisation_table} ${localisation_generator}
    COMMENT "Generating localisation key constants"
    VERBATIM)
add_custom_target(ambiro_localisation_keys DEPENDS ${localisation_keys_header})
