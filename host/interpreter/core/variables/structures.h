// TYPE ... END TYPE and the variables of those types. A structure is no block of memory here: it is a descriptor
// "P{}", whose value holds the TYPE's name and whose array the shape of an array of structures, and one ordinary
// variable a member ("P.X", or the array "A.X()" for member X of every element of A). Every statement that handles
// variables thus handles members too. The TYPE table is made anew by the pre-scan of each run.
#pragma once

#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/core/variables/struct_ref.h"

#include <optional>
#include <vector>

namespace host {

struct SimTypeMem {
    std::string name; // in upper case, with its suffix
    std::string orig; // as the TYPE block writes it
    ValueType type = ValueType::Float;
    std::string sub;  // the TYPE of a structure member, else empty
    ArrayShape shape; // of an array member
    int slen = 255;   // of a string member
};

// A member array takes the room of indexes from 0 in a record, whatever OPTION BASE is, as on the board, so that
// a TYPE keeps one layout.
int64_t MemberSlotCount(const SimTypeMem& member);

struct StructTypeEntry {
    std::string display_name;
    std::vector<SimTypeMem> members;
};

inline constexpr int kStructKindFloat = 1;
inline constexpr int kStructKindString = 2;
inline constexpr int kStructKindInteger = 4;
inline constexpr int kStructKindStructure = 128;

// One scalar part of a structure: "P.X", "A.X(3)" or "P.INNER.V(2)".
struct StructLeaf {
    std::string key;
    ValueType type;
};

// ---- The TYPE table, which the pre-scan fills

void ClearStructureTypes();
const StructTypeEntry* FindStructType(std::string_view key);
bool IsStructureType(std::string_view key);

// The record after `index` that is END TYPE; 0 when there is none.
int FindEndType(int index);

// The block from its TYPE line to its END TYPE. False after reporting the problem at its line.
bool DefineStructureType(int type_line, int end_line);

// The record's size in bytes, or -1 for an unknown TYPE. With a member's name, also its offset and kind code; the
// member's offset stays -1 when there is no such member.
int64_t LayoutStructMemory(std::string_view type_key, std::string_view member = {}, int64_t* offset = nullptr,
                           int* kind = nullptr);

// 8 when a number lies anywhere inside, else 1; 8 for an unknown TYPE.
int StructAlignment(std::string_view type_key);

// LIST TYPE [name]
void ListStructureTypes();

// ---- Structure variables

bool CreateStructVariable(int level, const std::string& name, const std::string& type_key, const ArrayShape& shape);

// True when the statement declared a structure (also when an error is then pending); false, with the scan position
// as it was, when what follows the name is no AS of a TYPE. Called after the name and its bounds were read.
bool DeclareStructVariable(int level, const std::string& name, const ArrayShape& shape);

std::vector<StructLeaf> CollectStructLeaves(const StructRef& ref);
void CollectInstanceLeaves(const std::string& name, const std::string& subscript, std::string_view type_key,
                           std::vector<StructLeaf>& leaves);

// ---- References

enum class MemberReference { None, Structure, ArrayMember };

// A structure, an element, a nested structure, a whole array "A()", or "A().member" (ArrayMember). With None the scan
// position is where it was, unless an error is pending.
MemberReference ResolveMemberReference(StructRef& ref);

// P = Q. True when the statement was one (done, or refused with an error pending); false with the scan position as it
// was when it is no structure assignment.
bool AssignStructValue();

void CopyStructValue(const StructRef& destination, const StructRef& source);

// The element member after "A" in "A(3).X", the scan position at the "(". Empty with an error pending.
VariableRef StructElementMember(const std::string& name);

// The member array "A.X()" of a reference "A().X". nullptr with an error pending.
Variable* FindStructArrayMember(const StructRef& ref);

// A structure argument of a call: a reference followed by ",", ")" or the end. Nothing, with the scan position as it
// was, otherwise.
std::optional<StructRef> ScanStructArgument();

// The parameter becomes a structure whose leaves are the caller's, by reference.
void BindStructArgument(int level, const Parameter& parameter, const CallArgument* argument, const std::string& routine,
                        size_t index);

// STRUCT COPY | CLEAR | SWAP | SORT | EXTRACT | INSERT | PRINT | SAVE | LOAD ... and STRUCT(FIND | SIZEOF | ...)
void StmtStruct();
void FnStruct(InterpValue& result);

} // namespace host
