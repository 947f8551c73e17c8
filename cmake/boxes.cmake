# A "box" is a folder that is built as one target. docs/architecture.md draws the arrows between the boxes. The
# build enforces them: a box's files are compiled against a view of the source tree that holds only what its
# arrows reach, so that an include of anything else is "No such file or directory". The `layers` test checks
# what a view cannot see, such as an include by a relative path.

set(QUILLON_STANDARD_HEADERS
    <algorithm> <array> <atomic> <bit> <charconv> <chrono> <cmath> <cstdint> <cstring> <deque> <filesystem>
    <functional> <map> <memory> <optional> <span> <string> <string_view> <unordered_map> <variant> <vector>)

# quillon_sources(<variable> <folder>...): every source file below the folders.
function(quillon_sources variable)
    list(TRANSFORM ARGN APPEND /*.cpp OUTPUT_VARIABLE cpp_patterns)
    list(TRANSFORM ARGN APPEND /*.S OUTPUT_VARIABLE assembly_patterns)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${cpp_patterns} ${assembly_patterns})
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()

# quillon_precompile(<target> <header>...): precompiles the headers for the target's C++ files.
function(quillon_precompile target)
    foreach(header IN LISTS ARGN)
        string(REPLACE ">" "$<ANGLE-R>" header "${header}")
        target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()
endfunction()

# quillon_box(<target> STATIC|OBJECT [<folder>...]): a library of the folders (by default, the one named like it).
# A box whose files register themselves at start-up must be OBJECT, or the linker would leave those files out.
function(quillon_box target kind)
    set(folders ${ARGN})
    if(NOT folders)
        set(folders ${target})
    endif()
    quillon_sources(sources ${folders})
    add_library(${target} ${kind} ${sources})
    quillon_precompile(${target} ${QUILLON_STANDARD_HEADERS})
endfunction()

# quillon_box_sees(<target> <box>): the target's includes are found in a view of the source tree that holds only the
# folders and files that the box's row of boxes.txt names, each a link to the real one. The view is the target's
# own, so it is not passed on to the targets that link it.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/boxes.txt quillon_box_rows REGEX "^[a-z]+:")
# A changed row makes the views again at the next build.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/boxes.txt)

# quillon_box_row(<box> <own variable> <seen variable>): the box's own paths and the paths it may include, where a
# box named among them stands for all that the named box holds and sees.
function(quillon_box_row box own seen)
    foreach(row IN LISTS quillon_box_rows)
        if(row MATCHES "^${box}: *([^>]*)-> *(.*)$")
            separate_arguments(own_paths UNIX_COMMAND "${CMAKE_MATCH_1}")
            separate_arguments(listed UNIX_COMMAND "${CMAKE_MATCH_2}")
            set(seen_paths)
            foreach(path IN LISTS listed)
                if(path MATCHES "/")
                    list(APPEND seen_paths ${path})
                else()
                    quillon_box_row(${path} named_own named_seen)
                    list(APPEND seen_paths ${named_own} ${named_seen})
                endif()
            endforeach()
            list(REMOVE_DUPLICATES seen_paths)
            set(${own} ${own_paths} PARENT_SCOPE)
            set(${seen} ${seen_paths} PARENT_SCOPE)
            return()
        endif()
    endforeach()
    message(FATAL_ERROR "cmake/boxes.txt has no box ${box}")
endfunction()

# quillon_box_view(<box> <view>): makes the folder <view> a view of what the box may see.
function(quillon_box_view box view)
    quillon_box_row(${box} own seen)
    file(REMOVE_RECURSE ${view})
    set(paths ${own} ${seen})
    foreach(path IN LISTS paths)
        # A path inside a folder of the view is there through that folder's link; a link of its own would land in
        # the real tree.
        set(inside FALSE)
        foreach(folder IN LISTS paths)
            string(FIND "${path}" "${folder}" at)
            if(at EQUAL 0 AND folder MATCHES "/$" AND NOT folder STREQUAL path)
                set(inside TRUE)
            endif()
        endforeach()
        if(inside)
            continue()
        endif()
        string(REGEX REPLACE "/$" "" path "${path}")
        cmake_path(GET path PARENT_PATH parent)
        file(MAKE_DIRECTORY ${view}/${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${view}/${path} SYMBOLIC)
    endforeach()
endfunction()

function(quillon_box_sees target box)
    set(view ${CMAKE_BINARY_DIR}/views/${target})
    quillon_box_view(${box} ${view})
    target_include_directories(${target} PRIVATE ${view})
endfunction()

# quillon_sources_see(<box>... SOURCES <file>...): for the targets that hold the files of more than one box (a core
# library holds the firmware and the chip below it), each file is compiled against the view of the box whose folder
# holds it, the longest of the boxes' folders that does; a file in none of them gets no view. The views belong to
# the boxes (build/views/boxes/<box>/), so every target that compiles a file compiles it alike.
function(quillon_sources_see)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "SOURCES")
    set(folders)
    foreach(box IN LISTS arg_UNPARSED_ARGUMENTS)
        set(view ${CMAKE_BINARY_DIR}/views/boxes/${box})
        get_property(made GLOBAL PROPERTY QUILLON_VIEW_MADE_${box})
        if(NOT made)
            quillon_box_view(${box} ${view})
            set_property(GLOBAL PROPERTY QUILLON_VIEW_MADE_${box} ON)
        endif()
        quillon_box_row(${box} own seen)
        foreach(folder IN LISTS own)
            list(APPEND folders "${folder}|${view}")
        endforeach()
    endforeach()
    foreach(source IN LISTS arg_SOURCES)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE name)
        set(longest 0)
        set(chosen)
        foreach(entry IN LISTS folders)
            string(REPLACE "|" ";" entry "${entry}")
            list(GET entry 0 folder)
            list(GET entry 1 view)
            string(LENGTH "${folder}" length)
            string(FIND "${name}" "${folder}" at)
            if(at EQUAL 0 AND length GREATER longest)
                set(longest ${length})
                set(chosen ${view})
            endif()
        endforeach()
        if(chosen)
            set_property(SOURCE ${source} PROPERTY INCLUDE_DIRECTORIES ${chosen})
        endif()
    endforeach()
endfunction()

# quillon_boxes_seen(<variable> <box> <box>...): those of the boxes whose folders the first box may include.
function(quillon_boxes_seen variable box)
    quillon_box_row(${box} own seen)
    set(found)
    foreach(other IN LISTS ARGN)
        quillon_box_row(${other} other_own other_seen)
        list(GET other_own 0 folder)
        if(folder IN_LIST seen)
            list(APPEND found ${other})
        endif()
    endforeach()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()
