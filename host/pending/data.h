/*
 * Placeholders for structure types. No type can be defined, and the queries answer accordingly, so
 * callers find no structures.
 */
#pragma once

#include "host/interpreter/core/program/preparation.h"
#include "host/interpreter/core/run/calls.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/hardware/option_pins.h"
#include "host/pending/not_built.h"

// clang-format off
namespace host {

inline void StmtStruct() { NotBuiltYet(); }
inline void ListStructureTypes() { NotBuiltYet(); }
inline void FnStruct(InterpValue&) { NotBuiltYet(); }
inline void ClearStructureTypes() {}
// Returns the index it was given, so a scan does not move forward here.
inline int FindEndType(int index) { return index; }
// Reports through the prescan, with the line's index, instead of NotBuiltYet().
inline bool DefineStructureType(int index, int) { ReportPrescanError(index, "Not built yet"); return false; }
inline bool IsStructureType(std::string_view) { return false; }
// False here and below tells the caller that no structure was handled.
inline bool DeclareStructVariable(int, const std::string&, const ArrayShape&) { return false; }
inline bool AssignStructValue() { return false; }
inline VariableRef StructElementMember(const std::string&) { NotBuiltYet(); return {}; }
// Empty: no argument is recognised as a structure.
inline std::optional<StructRef> ScanStructArgument() { return {}; }
inline void BindStructArgument(int, const Parameter&, const CallArgument*, const std::string&, size_t) { NotBuiltYet(); }

} // namespace host
