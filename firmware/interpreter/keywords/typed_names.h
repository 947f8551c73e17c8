// The keywords as a user types them, which is not quite the tables' rows: some rows only ever stand for another
// spelling, and some spellings are rewritten before the tokeniser sees them (source_aliases.h, tokeniser.h). LIST
// COMMANDS and LIST FUNCTIONS print these names, and the commands folder's keyword files are checked against them.
#pragma once

#include "common/text/ascii.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/source_aliases.h"
#include "firmware/interpreter/tokeniser.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace fw {

// Rows that hold the stored form of a spelling below, which nobody types as it stands.
inline constexpr std::array<std::string_view, 3> kStoredOnlyFunctions = {"SChange$(", "TopBottom(", "~("};

// Spellings that are rewritten into other rows, in the case that LIST FUNCTIONS shows; the type is that of a row
// they could stand in.
inline constexpr std::array<Keyword, 12> kRewrittenFunctions = {{
    {"=<", kRowOperator},      {"=>", kRowOperator},     {"KX.Info$(", kRowFunction}, {"Bin$(", kRowFunction},
    {"Oct$(", kRowFunction},   {"Hex$(", kRowFunction},  {"LCase$(", kRowFunction},   {"UCase$(", kRowFunction},
    {"Min(", kRowFunction},    {"Max(", kRowFunction},   {"Left$(", kRowFunction},    {"Right$(", kRowFunction},
}};

static_assert(std::ranges::all_of(kFunctionAliases,
                                  [](const SourceAlias& alias) {
                                      return std::ranges::any_of(kRewrittenFunctions, [&](const Keyword& typed) {
                                          return common::EqualsIgnoringCase(alias.written, typed.name);
                                      });
                                  }),
              "a function alias that LIST FUNCTIONS would not show");

// The first letter as typed and listed: the PIO directives' rows begin with "_", and a program writes a dot.
constexpr char TypedInitial(const char* name)
{
    return name[0] == '_' ? '.' : name[0];
}

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// Calls `add(name, type)` for each statement keyword, in the table's order.
template <typename Add>
constexpr void ForEachTypedCommand(Add add)
{
    for (int row = 0; row < kCommandCount; ++row)
        add(commandtbl[row].name, commandtbl[row].type);
}

// Calls `add(name, type)` for each function, operator and separator: the table's rows first, then the system values
// and the rewritten spellings.
template <typename Add>
constexpr void ForEachTypedFunction(Add add)
{
    for (int row = 0; row < kTokenCount; ++row) {
        if (std::ranges::count(kStoredOnlyFunctions, std::string_view(tokentbl[row].name)) == 0)
            add(tokentbl[row].name, tokentbl[row].type);
    }
    for (const char* name : overlaid_functions)
        add(name, kRowBareFunction);
    for (const Keyword& typed : kRewrittenFunctions)
        add(typed.name, typed.type);
}
#endif

} // namespace fw
