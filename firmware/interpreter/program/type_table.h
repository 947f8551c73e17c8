// The TYPEs of the prepared program, and the members of structure variables.
#pragma once

#include "common/basic/struct_layout.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/variables.h"

#pragma GCC visibility push(hidden)

namespace fw {

class StatementWalker;

inline constexpr int kMaxTypes = 32;
inline constexpr int kMaxTypeMembers = 16;

// In upper case, and unterminated at full length.
struct TypeName {
    char characters[kSlotNameSize];

    std::string_view View() const;
};

struct TypeMember {
    TypeName name;
    uint8_t type;
    uint8_t size; // a string's longest length, a structure's TYPE, or 8
    uint8_t rank; // 0 unless it is an array
    int32_t offset;
    int16_t bounds[kMaxDimensions]; // upper bounds

    int ElementSize() const;

    // The elements that a program can reach under its OPTION BASE, which lie together from `offset` on. Room is
    // always made as for base 0, so that the layout does not depend on when the program was prepared.
    int ElementCount() const;
};

struct TypeDefinition {
    TypeName name;
    int member_count;
    TypeMember members[kMaxTypeMembers];
    common::StructLayout layout;

    int Size() const { return static_cast<int>(layout.Size()); }
    const TypeMember* begin() const { return members; }
    const TypeMember* end() const { return members + member_count; }
};

extern TypeDefinition g_structtbl[kMaxTypes];
extern int g_structcnt;

// "Invalid structure type index" for one that the prepared program lacks.
const TypeDefinition& StructType(int index);

// Names match in any case.
int FindStructType(std::string_view name); // -1 when there is none
int FindStructType(Text text);
const TypeMember* FindStructMember(int type_index, std::string_view name); // or null

// Reads the block whose TYPE statement the walker is at, and leaves the walker at its END TYPE or at the fault.
ProgramFault DefineType(StatementWalker& walker);
void StructTableForget();

struct MemberReference {
    uint8_t* data;
    uint8_t type;
    uint8_t size; // as in TypeMember
    int offset;   // from the start of the element
};

// Follows `path`, a member's name or several joined by dots, from the element of a structure, and then any subscripts
// and further members at `p`, which it moves behind them. With an empty path, `p` must be at the first dot.
MemberReference ResolveStructMember(uint8_t* element, int type_index, std::string_view path, Text& p);

} // namespace fw

#pragma GCC visibility pop
