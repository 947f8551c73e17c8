/*
 * Compares the words at the scan position with a table's names, row by row, and calls the function
 * of the first match, which reads its own arguments from there.
 */
#include "host/interpreter/core/subcommands.h"

namespace host {

bool AcceptKeywords(std::string_view words)
{
    const size_t start = g_StatementText.position;
    while (true) {
        const size_t space = words.find(' ');
        if (!AcceptKeyword(words.substr(0, space))) {
            // Gives back words already read, so that after PROGRAM without LINE the next row can
            // try PROGRAM again.
            g_StatementText.position = start;
            return false;
        }
        if (space == kNotFound)
            return true;
        words.remove_prefix(space + 1);
    }
}

bool TrySubcommand(std::span<const Subcommand> forms)
{
    const Subcommand* form = AcceptRow(forms);
    if (form)
        form->run();
    return form != nullptr;
}

void DispatchSubcommand(std::span<const Subcommand> forms, std::string_view usage)
{
    if (!TrySubcommand(forms))
        SetInterpreterError(usage);
}

bool TrySubfunction(std::span<const Subfunction> forms, InterpValue& result)
{
    const Subfunction* form = AcceptRow(forms);
    if (form)
        form->evaluate(result);
    return form != nullptr;
}

} // namespace host
