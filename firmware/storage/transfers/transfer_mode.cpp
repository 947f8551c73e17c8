/*
 * Reads the mode word by its first letter and skips the letters behind it, so "RECEIVE", "rec" and
 * "R" mean the same, and closes a transfer statement by ending the run before returning to the
 * prompt.
 */
#include "firmware/storage/transfers/transfer_mode.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/errors.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/statement_calls.h"

namespace fw {

TransferMode ReadTransferMode(Text& text)
{
    const char letter = static_cast<char>(common::ToUpper(*text));
    if (letter != 'R' && letter != 'S' && letter != 'C')
        SyntaxError();
    ++text;
    while (common::IsLetter(*text))
        ++text;
    text = SkipSpaces(text);
    // The enumerators are the letters themselves, so the checked letter converts directly.
    return static_cast<TransferMode>(letter);
}

void EndTransferStatement()
{
    do_end(false);
    ReturnToPrompt();
}

} // namespace fw
