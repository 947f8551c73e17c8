// Beautify: indents a program by its blocks and tidies its blank lines.
//
// The text is first moved to the end of the buffer and written back from the start, a line at a time. When a line
// would catch up with what is still to be read, formatting stops and the rest is moved down as it was: the text is
// never cut short.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

#include "firmware/storage/editor/editor_commands.h"
#include "firmware/storage/editor/editor_screen.h"
#include "firmware/storage/editor/editor_state.h"
#include "firmware/system/console/console.h"

namespace fw {
namespace {

constexpr int kWordTestLength = 15;

bool IsBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text)
{
    while (!text.empty() && IsBlankChar(text.front()))
        text.remove_prefix(1);
    return text;
}

// The first characters of a line or statement in upper case, for the word tests.
struct WordView {
    char text[kWordTestLength + 1] = {};

    explicit WordView(std::string_view source)
    {
        const size_t n = std::min<size_t>(source.size(), kWordTestLength);
        for (size_t i = 0; i < n; ++i)
            text[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(source[i])));
    }
};

} // namespace

bool beautify_token_match(const char* text, int offset, const char* word)
{
    const size_t length = std::strlen(word);
    if (std::strlen(text) < static_cast<size_t>(offset) + length || std::strncmp(text + offset, word, length) != 0)
        return false;
    const char next = text[offset + length];
    return next == 0 || next == '\t' || next == ' ' || next == ':';
}

namespace {

bool IsCommentLine(std::string_view line)
{
    if (!line.empty() && line.front() == '\'')
        return true;
    const WordView word(line);
    return std::strncmp(word.text, "REM", 3) == 0 && (word.text[3] == 0 || IsBlankChar(word.text[3]));
}

// The length of a leading line number, or 0.
size_t LineNumberLength(std::string_view line)
{
    size_t n = 0;
    while (n < line.size() && std::isdigit(static_cast<unsigned char>(line[n])))
        ++n;
    if (n == 0)
        return 0;
    return n == line.size() || line[n] == '\t' || line[n] == ' ' || line[n] == ':' ? n : 0;
}

bool IsEndSubLine(std::string_view line)
{
    const WordView word(line);
    return beautify_token_match(word.text, 0, "END") &&
           (beautify_token_match(word.text, 4, "SUB") || beautify_token_match(word.text, 4, "FUNCTION"));
}

bool IsLabelLine(std::string_view line)
{
    if (line.empty() || !(std::isalpha(static_cast<unsigned char>(line[0])) || line[0] == '_'))
        return false;
    for (const char c : line) {
        if (c == ':')
            return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    }
    return false;
}

// IF ... THEN with nothing but blanks behind THEN opens a block.
bool IsBlockIf(std::string_view statement)
{
    std::string_view trimmed = statement;
    while (!trimmed.empty() && IsBlankChar(trimmed.back()))
        trimmed.remove_suffix(1);
    if (trimmed.size() < 5)
        return false;
    const std::string_view tail = trimmed.substr(trimmed.size() - 4);
    const bool then = std::equal(tail.begin(), tail.end(), "THEN",
                                 [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
    return then && IsBlankChar(trimmed[trimmed.size() - 5]);
}

struct LineLevels {
    int dedent = 0;
    int open = 0;
};

LineLevels CountLevels(std::string_view code)
{
    LineLevels levels;
    bool first = true;
    while (!code.empty()) {
        // The statement runs to a ':' outside quotes; an apostrophe outside quotes ends the line.
        size_t end = 0;
        bool quoted = false, comment = false;
        for (; end < code.size(); ++end) {
            if (code[end] == '"')
                quoted = !quoted;
            else if (!quoted && code[end] == ':')
                break;
            else if (!quoted && code[end] == '\'') {
                comment = true;
                break;
            }
        }
        const std::string_view statement = SkipBlanks(code.substr(0, end));
        const WordView word(statement);
        const auto is = [&word](int offset, const char* w) { return beautify_token_match(word.text, offset, w); };
        const bool closer = is(0, "ENDIF") || is(0, "NEXT") || is(0, "LOOP") ||
                            (is(0, "END") && (is(4, "IF") || is(4, "SELECT") || is(4, "FUNCTION") || is(4, "SUB") ||
                                              is(4, "TYPE")));
        const bool middle = !closer && (is(0, "ELSE") || is(0, "ELSEIF") || is(0, "CASE"));
        const bool opener = is(0, "FOR") || is(0, "DO") || is(0, "FUNCTION") || is(0, "SUB") || is(0, "TYPE") ||
                            (is(0, "SELECT") && is(7, "CASE")) || (is(0, "IF") && IsBlockIf(statement));
        if (first) {
            if (closer || middle)
                levels.dedent = 1;
            if (middle)
                ++levels.open;
            if (opener)
                ++levels.open;
        } else if (closer) {
            --levels.open;
        } else if (opener) {
            ++levels.open;
        }
        first = false;
        if (comment || end >= code.size())
            break;
        code.remove_prefix(end + 1);
    }
    return levels;
}

enum class BlankLines { Keep, Drop, Abandon };

BlankLines AskAboutBlankLines()
{
    bool after_end_sub = false;
    for (const char* p = EdBuff;;) {
        const char* end = LineEndOf(const_cast<char*>(p));
        const std::string_view line = SkipBlanks({p, static_cast<size_t>(end - p)});
        if (line.empty() && !after_end_sub) {
            editDisplayMsg(" KEEP BLANK LINES? (Y/N) ");
            for (;;) {
                const int key = KXgetchar();
                if (key == 'Y' || key == 'y' || key == '\r' || key == '\n')
                    return BlankLines::Keep;
                if (key == 'N' || key == 'n')
                    return BlankLines::Drop;
                if (key == kKeyEscape)
                    return BlankLines::Abandon;
            }
        }
        after_end_sub = !line.empty() && IsEndSubLine(line);
        if (!*end)
            return BlankLines::Drop;
        p = end + 1;
    }
}

// The widest line number + 1 in a numbered program, else 0.
int BaseColumn()
{
    bool decided = false, numbered = false;
    int widest = 0;
    for (const char* p = EdBuff;;) {
        const char* end = LineEndOf(const_cast<char*>(p));
        const std::string_view line = SkipBlanks({p, static_cast<size_t>(end - p)});
        if (!decided && !line.empty() && !IsCommentLine(line)) {
            decided = true;
            numbered = LineNumberLength(line) > 0;
        }
        widest = std::max<int>(widest, static_cast<int>(LineNumberLength(line)));
        if (!*end)
            break;
        p = end + 1;
    }
    return numbered ? widest + 1 : 0;
}

class Formatter {
public:
    Formatter(bool keep_blank, int base) : keep_blank_(keep_blank), base_(base)
    {
        const int length = TextLength();
        read_ = EdBuff + EdBuffSize - kEditReserve - length - 1;
        std::memmove(read_, EdBuff, length + 1);
        write_ = EdBuff;
    }

    // False when the buffer filled up.
    bool Run()
    {
        bool pending_blank = false, after_end_sub = false;
        while (*read_) {
            char* end = LineEndOf(read_);
            const std::string_view raw(read_, end - read_);
            const std::string_view line = SkipBlanks(raw);
            const char* next = *end ? end + 1 : end;
            if (line.empty()) {
                pending_blank |= keep_blank_;
                read_ = const_cast<char*>(next);
                continue;
            }
            if ((pending_blank || after_end_sub) && !Emit({}, 0, read_))
                return Finish(false);
            pending_blank = after_end_sub = false;
            if (!FormatLine(line))
                return Finish(false);
            after_end_sub = IsEndSubLine(line);
            read_ = const_cast<char*>(next);
        }
        if (pending_blank)
            Emit({}, 0, read_);
        return Finish(true);
    }

private:
    bool FormatLine(std::string_view line)
    {
        const size_t number = LineNumberLength(line);
        const std::string_view code = number ? SkipBlanks(line.substr(number)) : line;
        LineLevels levels;
        if (!IsCommentLine(line))
            levels = CountLevels(code);
        const int own = std::max(level_ - levels.dedent, 0);
        bool fitted;
        if (number) {
            const int gap = std::max(base_ + 2 * own - static_cast<int>(number), 1);
            fitted = Emit(line.substr(0, number), 0, read_) && Pad(gap) && Append(code);
        } else {
            const int indent = IsLabelLine(line) ? 0 : base_ + 2 * own;
            fitted = Emit(line, indent, read_);
        }
        if (!fitted)
            return false;
        level_ -= levels.dedent;
        // A line that closes more than it opens lowers the level, as one that opens raises it.
        if (levels.open > 0)
            ++level_;
        else if (levels.open < 0)
            --level_;
        level_ = std::max(level_, 0);
        return true;
    }

    // Starts an output line; `limit` is where the text still to be read begins.
    bool Emit(std::string_view text, int indent, const char* limit)
    {
        limit_ = limit;
        line_start_ = write_;
        if (write_ != EdBuff && !Put('\n'))
            return false;
        return Pad(indent) && Append(text);
    }

    bool Pad(int count)
    {
        for (int i = 0; i < count; ++i)
            if (!Put(' '))
                return false;
        return true;
    }

    bool Append(std::string_view text)
    {
        for (const char c : text)
            if (!Put(c))
                return false;
        return true;
    }

    bool Put(char c)
    {
        if (write_ >= limit_)
            return false;
        *write_++ = c;
        return true;
    }

    bool Finish(bool complete)
    {
        const size_t rest = std::strlen(read_);
        if (!complete) {
            // Drop the part of the line that did not fit, and keep the rest of the text as it was. The separator
            // may take one byte of the reserve.
            write_ = line_start_;
            if (write_ > EdBuff && rest > 0) {
                std::memmove(write_ + 1, read_, rest + 1);
                *write_ = '\n';
                return false;
            }
        }
        std::memmove(write_, read_, rest + 1);
        return complete;
    }

    bool keep_blank_;
    int base_;
    int level_ = 0;
    char* read_;
    char* write_;
    const char* limit_ = nullptr;
    char* line_start_ = nullptr; // where the output line being written began
};

} // namespace

void Beautify()
{
    const BlankLines blank_lines = AskAboutBlankLines();
    if (blank_lines == BlankLines::Abandon) {
        drawstatusline = 0;
        PrintFunctKeys(KeyBar::Edit);
        PrintStatus();
        return;
    }
    Formatter formatter(blank_lines == BlankLines::Keep, BaseColumn());
    const bool complete = formatter.Run();

    TextChanged = 1;
    nbrlines = 1;
    for (const char* p = EdBuff; *p; ++p)
        nbrlines += *p == '\n';
    txtp = EdBuff;
    curx = cury = edx = edy = 0;
    printScreen();
    PrintFunctKeys(KeyBar::Edit);
    PositionCursor(txtp);
    PrintStatus();
    editDisplayMsg(complete ? " BEAUTIFIED " : " BEAUTIFY: BUFFER FULL ");
}

} // namespace fw
