/*
 * Takes a stored line apart and moves from line to line: LineContaining repeats NextLine from the
 * start of the image, while GetNextCommand leaves the search and its line tracking to a
 * StatementWalker.
 */
#include "firmware/interpreter/program_text.h"

#include "firmware/interpreter/errors.h"

namespace fw {

int LineNumberOf(Text line)
{
    const Text mark = line + kLineHeaderSize;
    return *mark == kLineNumberMark ? mark[1] << 8 | mark[2] : 0;
}

std::string_view LabelOf(Text line)
{
    Text p = line + kLineHeaderSize;
    p = SkipSpaces(*p == kLineNumberMark ? p + kLineNumberSize : p);
    return *p == kLabelMark ? TextView(p + 2, p + 2 + p[1]) : std::string_view();
}

Text NextLine(Text p)
{
    // A skip counts only when a statement's zero stands just before its target; otherwise, as with
    // 254, the statements are stepped over one by one.
    if (*p == kLineStart && IsValidSkip(p[1]) && p[p[1] - 1] == 0)
        return p + p[1];
    do
        p = StatementEnd(SkipLineHeader(p)) + 1;
    while (*p != kLineStart && !AtProgramEnd(p));
    return p;
}

Text LineContaining(Text image, Text position)
{
    for (Text line = image; *line == kLineStart && line <= position;) {
        const Text next = NextLine(line);
        if (position < next)
            return line;
        line = next;
    }
    return nullptr;
}

Text GetNextCommand(Text p, Text* line, const char* message)
{
    const bool at_line = *p == kLineStart || AtProgramEnd(p);
    // From inside a statement the walker starts at that statement's zero and steps over it.
    StatementWalker walker(at_line ? p : StatementEnd(SkipLineHeader(p)), line ? *line : nullptr);
    const bool found = walker.NextCommand();
    if (line)
        *line = walker.line();
    if (!found && message)
        error(message);
    return found ? walker.statement() : walker.following();
}

} // namespace fw
