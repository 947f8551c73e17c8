// Stepping over the CSUB and DEFINEFONT blocks that the flow of a program meets. Their hexadecimal lines are data for
// the loader, not statements; the code they hold is reached by calls and by the font table.

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program_text.h"

namespace fw {
namespace {

constexpr int cmdENDCSUB = GetCommandValue("End CSub");
constexpr int cmdENDDEFINEFONT = GetCommandValue("End DefineFont");

// The position behind the zero that ends the closing statement; null when the image ends (erased flash) first.
Text FindBlockEnd(Text p, int wanted)
{
    bool after_zero = false;
    while (*p != kErasedByte) {
        if (*p == 0) {
            if (after_zero)
                error("Missing END declaration");
            after_zero = true;
            ++p;
            continue;
        }
        after_zero = false;
        if (*p == kLineStart)
            p += kLineHeaderSize;
        else if (*p == kLineNumberMark)
            p += kLineNumberSize;
        else if (*p == kLabelMark)
            p += 2 + p[1];
        else if (IsToken(p[0]) && IsToken(p[1]) && commandtbl_at(p) == wanted)
            return StatementEnd(p) + 1;
        else
            ++p;
    }
    return nullptr;
}

} // namespace

// CSUB name ... END CSUB, DEFINEFONT #n ... END DEFINEFONT, met by the flow of the program
void cmd_cfunction()
{
    const int wanted = cmdtoken == cmdCSUB ? cmdENDCSUB : cmdENDDEFINEFONT;
    if (const Text end = FindBlockEnd(StatementEnd(cmdline), wanted))
        nextstmt = end;
}

} // namespace fw
