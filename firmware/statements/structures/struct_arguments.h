// What the STRUCT command and function find at a variable reference: whole structures, elements of structure arrays,
// or one member of every element.
#pragma once

#include <cstdint>

#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/variables.h"

namespace fw {

struct StructReference {
    Variable variable;
    uint8_t* first;  // the first element named: a whole structure even where a member was named
    int count;       // elements: all of an array named with empty brackets, else one
    int type;        // the TYPE index of the elements
    int size;        // of one element, in bytes
    int member_type; // 0 unless a member was named
    int member_offset;
    int member_size; // its longest length or TYPE

    bool IsArray() const { return variable.slot->IsArray(); }
    const TypeDefinition& Type() const { return g_structtbl[type]; }
    uint8_t* Element(int index) const { return first + static_cast<int64_t>(index) * size; }
    uint8_t* Member(int index) const { return Element(index) + member_offset; }
};

// Finds a variable that must exist. `not_structure` is the message for one that holds no structures.
StructReference FindStructure(Text text, const char* not_structure);

// The same for a whole structure or elements: `member_message` when a member was named.
StructReference FindWholeStructure(Text text, const char* not_structure, const char* member_message);

// One member of every element of a one-dimensional structure array, a().x. `nested` is the message for a member
// that is itself a structure.
StructReference FindMemberColumn(Text text, const char* nested);

// "Array variable requires () or (index)" for an array named without brackets.
void RequireBracketsOnArray(Text text);

} // namespace fw
