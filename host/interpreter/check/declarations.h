// The checker's first pass: what the prepared program declares, wherever it does so. All names are in upper case.
#pragma once

#include "host/interpreter/core/program/program_lines.h"

#include <set>

namespace host {

struct ProgramDeclarations {
    using Names = std::set<std::string, std::less<>>;

    bool explicit_on = false;
    NameMap<int> parameter_counts; // of the SUBs and FUNCTIONs, by name with its suffix
    Names names;                   // without their suffixes
    Names arrays;                  // without their suffixes

    bool IsArray(std::string_view name) const;

    // "POINT.X" where POINT is declared.
    bool IsMember(std::string_view name) const;

    // Whether OPTION EXPLICIT lets the name pass.
    bool IsDeclaredName(std::string_view name) const;
};

// A routine that is named like a command becomes a check problem.
ProgramDeclarations CollectDeclarations();

} // namespace host
