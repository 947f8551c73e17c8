// A variable, an element or a member where it lies in the firmware's memory, and the texts that show it.
#pragma once

#include "firmware/interpreter/program/type_table.h"

#include <string>

namespace fw {

struct StoredValue {
    const uint8_t* data = nullptr; // null for an array that has no storage yet
    int type = 0;
    int struct_type = 0;
    int element_size = 0;
    int rank = 0; // 0 unless it is an array
    int bounds[kMaxDimensions] = {};

    static StoredValue Of(VarSlot& slot);

    bool IsStructure() const { return type == kTypeStruct; }
    int Extent(int dimension) const { return bounds[dimension] + 1 - g_OptionBase; }
    int ElementCount() const;

    // The first index varies fastest.
    StoredValue Element(int position) const;
    StoredValue Member(const TypeMember& member) const;

    // "(3, 4)"
    std::string BoundsText() const;
    // "(2,1)"
    std::string IndicesText(int position) const;

    // Of a number or a string.
    std::string_view Bytes() const;
    std::string Text() const;
};

// "STRING", "INTEGER", "FLOAT" or "STRUCT".
std::string_view TypeWord(int type);

// False for a free slot, and for the hidden variables of the firmware's own making.
bool IsShownSlot(VarSlot& slot);

// With the suffix, if the program wrote one.
std::string SlotDisplayName(const VarSlot& slot);

// "global", "GOSUB", or the name of the routine that runs at this level.
std::string ScopeName(int level);

} // namespace fw
