# The editions as firmware/editions/edition.h has them: that table is the one home of an edition's traits, and the
# build reads it through a small program (editions.cpp) instead of keeping lists of its own.
#
# QUILLON_ALL_EDITIONS: every suffix, in the table's order.
# quillon_edition_has(<variable> <edition> <trait>): whether the edition has chip RP2350 or RP2040, network,
#     usb_host, hdmi, vga or on_screen_keyboard.

try_run(run_result compile_result ${CMAKE_BINARY_DIR}/editions ${CMAKE_CURRENT_LIST_DIR}/editions.cpp
    CMAKE_FLAGS -DINCLUDE_DIRECTORIES=${PROJECT_SOURCE_DIR}
    CXX_STANDARD 20
    COMPILE_OUTPUT_VARIABLE compile_output
    RUN_OUTPUT_VARIABLE quillon_edition_rows)
if(NOT compile_result OR NOT run_result EQUAL 0)
    message(FATAL_ERROR "Could not read the editions' table:\n${compile_output}")
endif()
string(REGEX REPLACE "\n$" "" quillon_edition_rows "${quillon_edition_rows}")
string(REPLACE "\n" ";" quillon_edition_rows "${quillon_edition_rows}")

set(QUILLON_ALL_EDITIONS)
foreach(row IN LISTS quillon_edition_rows)
    string(REGEX MATCH "^[a-z0-9]+" suffix "${row}")
    list(APPEND QUILLON_ALL_EDITIONS ${suffix})
endforeach()

function(quillon_edition_has variable edition trait)
    set(columns chip network usb_host hdmi vga on_screen_keyboard)
    list(FIND columns ${trait} column)
    if(trait MATCHES "^RP(2040|2350)$")
        set(column 0)
    elseif(column LESS 0)
        message(FATAL_ERROR "No trait ${trait} in the editions' table")
    endif()
    foreach(row IN LISTS quillon_edition_rows)
        separate_arguments(cells UNIX_COMMAND "${row}")
        list(POP_FRONT cells suffix)
        if(suffix STREQUAL edition)
            list(GET cells ${column} value)
            if(column EQUAL 0)
                string(COMPARE EQUAL "${value}" "${trait}" value)
            endif()
            set(${variable} ${value} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "No edition ${edition} in the editions' table")
endfunction()
