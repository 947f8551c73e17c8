// Statements and functions that begin with a keyword of their own, as tables.
//
//     static constexpr Subcommand kForms[] = {{"ON", TraceStart}, {"OFF", TraceStop}, {"LIST", TraceList}};
//     DispatchSubcommand(cmdline, kForms);
//
// Rows are tried in order, so "SET ALL" must stand before "SET".
#pragma once

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/errors.h"

#include <iterator>
#include <span>

namespace fw {

struct Subcommand {
    const char* keyword;
    void (*run)(Text arguments); // gets the text behind the keyword; null leaves the form out of an edition
};

// Runs the first form that matches; false when none does.
bool TrySubcommand(Text text, std::span<const Subcommand> forms);

// The same, with "Invalid syntax" when none does.
void DispatchSubcommand(Text text, std::span<const Subcommand> forms);

// For a table of any rows that have a `keyword`: the first row that matches, with `text` moved behind the keyword;
// else null.
template <typename Table>
auto MatchKeyword(Text& text, const Table& table) -> decltype(&*std::begin(table))
{
    for (const auto& row : table) {
        if (const Text rest = checkstring(text, row.keyword)) {
            text = rest;
            return &row;
        }
    }
    return nullptr;
}

// A keyword that stands for a value:
//     static constexpr KeywordValue<Side> kSides[] = {{"LEFT", Side::Left}, {"RIGHT", Side::Right}};
//     const Side side = GetKeyword(args[1], kSides);
template <typename T>
struct KeywordValue {
    const char* keyword;
    T value;
};

// The value of the keyword at `text`; "Invalid syntax" for any other text.
template <typename Table>
auto GetKeyword(Text text, const Table& table)
{
    const auto* row = MatchKeyword(text, table);
    if (!row)
        SyntaxError();
    return row->value;
}

} // namespace fw
