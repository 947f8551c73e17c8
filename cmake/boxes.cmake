# A "box" is a folder that is built as one target. docs/architecture.md draws the arrows between the boxes,
# and the `layers` test checks that every include follows them.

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
