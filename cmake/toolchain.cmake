# Compiler, cache and linker settings that hold for every target.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_CXX_FLAGS_RELEASE "-O2")
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g1")
set(CMAKE_C_FLAGS_RELEASE "-O2")
set(CMAKE_C_FLAGS_DEBUG "-O1 -g1")

# A core library can take its fixed low address only in a position-independent process, and is really
# unloaded only when it holds no "unique" symbols. Both hold for the static libraries linked into it too.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
# The preset hides what a file defines, not what a header declares: a header that declares data read at every
# statement wraps its declarations in #pragma GCC visibility push(hidden) ... pop, or each use of that data loads
# its address from the global offset table first.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fno-gnu-unique>)

# BASIC arithmetic must give the same bits on both engines, whatever the processor can fuse.
add_compile_options(-ffp-contract=off)

# Designated initialisers leave out members on purpose, to take their defaults.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers)

if(QUILLON_SANITIZE)
    # Undefined behaviour stops the program, so that a test meeting it fails instead of printing a line.
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    # The instrumentation defeats GCC's flow analysis, which then sees uninitialised members inside the standard
    # library's own templates. The release build keeps the warning.
    add_compile_options(-Wno-maybe-uninitialized)
    add_link_options(-fsanitize=address,undefined)
endif()

# These settings let every checkout on a machine share one cache, precompiled headers included.
find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_INODECACHE=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
    set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
endif()

# Programs link faster with mold. The core libraries stay with GNU ld, whose scripts lay them out.
find_program(MOLD mold)
if(MOLD)
    string(APPEND CMAKE_EXE_LINKER_FLAGS " -fuse-ld=mold")
endif()
