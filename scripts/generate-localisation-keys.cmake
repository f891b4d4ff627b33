# Writes the header of localisation key constants from the English table, so
# that code and table cannot drift apart: a key the code names but the table
# lacks fails to compile.
#
#   cmake -DTABLE=<english table> -DOUTPUT=<header> -P generate-localisation-keys.cmake
#
# Every key becomes a constant whose text is the key itself, except keys that
# are not identifiers ("Select All"), which only the framework looks up.

cmake_minimum_required(VERSION 3.22)

if(NOT TABLE OR NOT OUTPUT)
    message(FATAL_ERROR "usage: cmake -DTABLE=<table> -DOUTPUT=<header> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

file(READ "${TABLE}" contents)
string(REGEX MATCHALL "(^|\n)\"[^\"\r\n]*\" = " entries "${contents}")

if(NOT entries)
    message(FATAL_ERROR "${TABLE}: no entries")
endif()

set(body "")
set(seen "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "^\n?\"([^\"]*)\" = $" "\\1" key "${entry}")

    if(key IN_LIST seen)
        message(FATAL_ERROR "${TABLE}: key ${key} appears twice")
    endif()
    list(APPEND seen "${key}")

    if(key MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
        string(APPEND body "    inline constexpr const char* ${key} = \"${key}\";\n")
    elseif(NOT key MATCHES "^[A-Za-z][A-Za-z ]*$")
        message(FATAL_ERROR "${TABLE}: key \"${key}\" is neither an identifier nor a plain phrase")
    endif()
endforeach()

get_filename_component(table_name "${TABLE}" NAME)
set(header "// Generated from ${table_name} by scripts/generate-localisation-keys.cmake. Do not edit.
#pragma once

namespace ambiro::LocalisationKeys
{
${body}} // namespace ambiro::LocalisationKeys
")

# Rewrite only on change, so that an edited text does not rebuild every user.
if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
    if(previous STREQUAL header)
        return()
    endif()
endif()
file(WRITE "${OUTPUT}" "${header}")
