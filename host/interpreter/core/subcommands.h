// Statements and functions with sub-commands are tables:
//
//     static constexpr Subcommand kForms[] = {{"ON", TraceOn}, {"OFF", TraceOff}, {"LIST", TraceList}};
//     DispatchSubcommand(kForms, "Expected TRACE ON, TRACE OFF or TRACE LIST n");
#pragma once

#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/value.h"

#include <span>

namespace host {

// Accepts all of the words, which are separated by single spaces, or nothing.
bool AcceptKeywords(std::string_view words);

// The first row whose `name` stands at the scan position, with the name read; nullptr when there is none.
// Rows may be of any type, so "PROGRAM LINE" must come before "PROGRAM".
template <class Rows>
auto AcceptRow(const Rows& rows) -> decltype(&*std::begin(rows))
{
    for (const auto& row : rows) {
        if (AcceptKeywords(row.name))
            return &row;
    }
    return nullptr;
}

struct Subcommand {
    std::string_view name;
    void (*run)();
};

// Runs the form that the scan position names. False when it names none.
bool TrySubcommand(std::span<const Subcommand> forms);

// The same, but an unknown form raises the message.
void DispatchSubcommand(std::span<const Subcommand> forms, std::string_view usage);

struct Subfunction {
    std::string_view name;
    void (*evaluate)(InterpValue& result);
};

bool TrySubfunction(std::span<const Subfunction> forms, InterpValue& result);

} // namespace host
