// What the defining statement of a SUB or FUNCTION says, read at its first call and kept for the others.
#pragma once

#include <span>

#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/text.h"

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kMaxParameters = 38;

// A local that a call declares: a parameter, or the result of a FUNCTION.
struct LocalDeclaration {
    enum class Passing : uint8_t { Automatic, ByValue, ByReference };

    uint8_t offset; // of its name, from the start of the definition
    uint8_t length; // with its suffix and brackets
    uint8_t type;   // from an AS clause, else 0
    int8_t struct_type;
    Passing passing : 2;
    // A numeric scalar named by a symbol reference, which the variable table can make the short way, with its type
    // by suffix or AS (0 for the default type). Bits, so that the layouts of all routines take no more memory.
    bool is_scalar : 1;
    bool has_suffix : 1;
    uint8_t scalar_type : 3;
    // Or a numeric array named so with "()" behind it, which a call can make the short way from a whole array, with
    // its type and suffix in the same bits. A string scalar named so, by its suffix or AS STRING, a parameter or a
    // result, is neither, and has kTypeString there: a call can make it the short way too, a parameter from the
    // full way's ready frame, but QuickCall takes numbers alone.
    bool is_array : 1;

    bool IsString() const { return !is_scalar && !is_array && scalar_type == kTypeString; }
};
static_assert(sizeof(LocalDeclaration) == 5);

struct RoutineLayout {
    Text definition; // null until the layout has been read
    Text line;
    Text list;          // the text behind the name
    Text body;          // the zero that ends the defining statement
    Text result_bounds; // the "(...)" of a FUNCTION that returns an array, else null
    uint8_t suffix;     // of the name, or 0
    bool is_csub;
    uint8_t parameter_count;
    // Each parameter is_scalar or a string scalar, as a call that QuickCall makes needs.
    bool quick_parameters;
    LocalDeclaration result;
    LocalDeclaration parameters[kMaxParameters];
    // How the text's loop runs the body (kBodyUnknown, statement_loop.h): in the byte that the parameters leave before
    // `following`, so that a layout stays 256 bytes, found by a shift.
    mutable uint8_t body_kind;
    mutable CallFollowing following;
};

extern RoutineLayout g_RoutineLayouts[]; // by place in `subfun`
void SubLayoutBuild(int index);

// For the routine at this place in `subfun`. A fault in the definition is raised against its line.
inline const RoutineLayout& LayoutOf(int index)
{
    RoutineLayout& layout = g_RoutineLayouts[index];
    if (!layout.definition) [[unlikely]]
        SubLayoutBuild(index);
    return layout;
}

// `subfun` is about to change.
void SubLayoutForget();

} // namespace fw

#pragma GCC visibility pop
