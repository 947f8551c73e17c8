// Finding lines by their number or label, and counting them for messages.
#pragma once

#include "firmware/interpreter/text.h"

namespace fw {

// The start of the line with this number, looking first in the image that is running; else "Line number".
// Unless `exact`, the first line with at least that number, or the end of the program.
Text findline(int64_t number, bool exact = true);

// The start of the line that the name at `text` labels. LabelFind gives null instead of "Cannot find label".
Text findlabel(Text text);
Text LabelFind(Text text);

// The line that the argument of GOTO or GOSUB names: a label, or an expression that gives its number.
Text FindJumpTarget(Text text);

// For a line number written as digits at `text`, what findline gives, worked out once for each place in the program.
// Null where the text is more than that number: with `Argument` the number must end the argument, with `Prefix` it
// must be followed by no operator.
enum class NumberEnds { Argument, Prefix };
Text NumberedTarget(Text text, NumberEnds ends);

// The program lines that begin before the position, a '# header left out.
int CountLines(Text position);

// The number by which messages and the editor know the line that starts at `line`.
inline int OwnLineNumber(Text line)
{
    return CountLines(line) + 1;
}

// Fills the name index from `subfun` and the images. With `report`, a name defined twice is returned as a fault.
struct ProgramFault {
    const char* message = nullptr;
    Text position = nullptr;

    explicit operator bool() const { return message != nullptr; }
};
ProgramFault NameIndexBuild(bool report);

} // namespace fw
