// The stored form of a program, and the one way to walk it.
//
//     line:     01  skip  [02 high low]  [03 length label]  statement 00  [statement 00 ...]
//     program:  line ... 00          (or erased flash, FF, where a line should start)
//
// The skip byte is the distance to the next line, or 254 in a long line. A line typed at the prompt has statements
// only. Line numbers and label lengths can hold any byte, and a command token can begin with FF, so searching the
// bytes goes wrong: use the routines here.
#pragma once

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/text.h"

namespace fw {

inline constexpr uint8_t kLineStart = 0x01;
inline constexpr uint8_t kLineNumberMark = 0x02;
inline constexpr uint8_t kLabelMark = 0x03;
inline constexpr uint8_t kErasedByte = 0xFF;
inline constexpr uint8_t kLongLineSkip = 254;
inline constexpr int kLineHeaderSize = 2;
inline constexpr int kLineNumberSize = 3;
inline constexpr int kMaxLineNumber = 65001;

constexpr bool IsValidSkip(uint8_t skip)
{
    return skip >= 3 && skip < kLongLineSkip;
}

// For a position at which a line or a statement should start.
inline bool AtProgramEnd(Text p)
{
    return p[0] == 0 || (p[0] == kErasedByte && commandtbl_at(p) == kNoCommand);
}

// Steps over what may stand before a statement: the line's header, its number, a label and spaces.
inline Text SkipLineHeader(Text p)
{
    if (*p == kLineStart)
        p += kLineHeaderSize;
    if (*p == kLineNumberMark)
        p += kLineNumberSize;
    p = SkipSpaces(p);
    if (*p == kLabelMark)
        p = SkipSpaces(p + 2 + p[1]);
    return p;
}

// The parts of the line that starts at `line`.
int LineNumberOf(Text line);         // 0 when it has none
std::string_view LabelOf(Text line); // empty when it has none

// Where the next line starts, or the program ends. `p` is the start of a line or lies inside one of its statements.
Text NextLine(Text p);

// The start of the line of `image` that holds `position`; null when that lies beyond the program.
Text LineContaining(Text image, Text position);

// Visits statements in the order in which they are stored, empty ones and comments included:
//
//     for (StatementWalker walker(ProgMemory); walker.NextCommand();)
//         if (walker.command() == cmdDATA)
//             Count(walker.arguments(), walker.line());
class StatementWalker {
public:
    // `start` is the start of a line or a statement, or the zero that ends the statement before. `line` is the line
    // that it lies in, if the caller wants line() to be right before the next one begins.
    explicit StatementWalker(Text start, Text line = nullptr) : next_(*start ? start : start + 1), line_(line) {}

    // Moves to the next statement; false at the end of the program.
    bool Next()
    {
        if (AtProgramEnd(next_))
            return false;
        start_ = next_;
        if (*start_ == kLineStart)
            line_ = start_;
        statement_ = SkipLineHeader(start_);
        next_ = StatementEnd(statement_) + 1;
        return true;
    }

    // Moves to the next statement that begins with a command token.
    bool NextCommand()
    {
        while (Next()) {
            if (command() != kNoCommand)
                return true;
        }
        return false;
    }

    Text line() const { return line_; }
    Text start() const { return start_; }         // with the line's header, when the statement is its first
    Text statement() const { return statement_; } // the command token, the name of a SUB or a comment mark
    int command() const { return commandtbl_at(statement_); }
    Text arguments() const { return SkipSpaces(statement_ + kCommandTokenSize); } // of a command
    Text end() const { return next_ - 1; }                                        // its zero byte
    Text following() const { return next_; } // after the last statement: the end of the program

private:
    Text next_;
    Text line_;
    Text start_ = nullptr;
    Text statement_ = nullptr;
};

// The command token of the next statement that has one. At the start of a line that line's statements count; inside a
// statement, or at its zero, the search begins behind it. `line` receives the start of each line that is entered. At
// the end of the program it raises `message`, or without one returns a position at which AtProgramEnd holds.
Text GetNextCommand(Text p, Text* line = nullptr, const char* message = nullptr);

// The command token in front of a statement's arguments.
inline Text CmdTokenBefore(Text arguments)
{
    while (arguments[-1] == ' ')
        --arguments;
    return arguments - kCommandTokenSize;
}

} // namespace fw
