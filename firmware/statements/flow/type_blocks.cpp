// TYPE ... END TYPE met by the flow of a program. The preparation has read the block into the TYPE table already, so
// at run time it is only stepped over.

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program_text.h"

namespace fw {

// TYPE name
void cmd_type()
{
    for (StatementWalker walker(StatementEnd(cmdline)); walker.NextCommand();) {
        if (walker.command() == cmdTYPE)
            error("Nested TYPE not allowed");
        if (walker.command() == cmdEND_TYPE) {
            nextstmt = walker.end() + 1;
            return;
        }
    }
    error("No matching END TYPE");
}

// END TYPE, reached without its TYPE
void cmd_endtype()
{
    error("END TYPE without TYPE");
}

} // namespace fw
