#include "host/editor/text/line_edits.h"

#include "host/editor/text/lexer.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

// Where the apostrophe or REM stands, or npos.
size_t FindComment(std::string_view line)
{
    LineLexer lexer(line);
    while (const Token token = lexer.Next()) {
        if (token.style == CodeStyle::Comment)
            return token.start;
    }
    return std::string_view::npos;
}

int CountUnclosedBrackets(std::string_view code)
{
    int depth = 0;
    bool in_quotes = false;
    for (const char ch : code) {
        // Flips at each quote, so brackets inside strings are not counted. The result is below 0
        // when there are closers to spare.
        in_quotes ^= ch == '"';
        if (!in_quotes)
            depth += (ch == '(') - (ch == ')');
    }
    return depth;
}

bool HasOpenQuote(std::string_view text)
{
    return std::ranges::count(text, '"') % 2 == 1;
}

} // namespace

AutoCloseAction DecideAutoClose(std::string_view line, size_t caret)
{
    // Without a comment FindComment gives npos, which is never less than the caret.
    if (caret == 0 || caret > line.size() || FindComment(line) < caret)
        return AutoCloseAction::None;

    const char typed = line[caret - 1];
    const char next = source::CharAt(line, caret);
    const std::string_view code = source::WithoutComment(line);
    // Looks only at what stands before the typed character, so a quote that opens a string is not
    // itself inside one.
    const bool in_string = HasOpenQuote(line.substr(0, caret - 1));
    const bool closer_fits =
        !in_string && (next == '\0' || std::string_view(" ),:;\t").find(next) != std::string_view::npos);

    if (typed == '(' && closer_fits && CountUnclosedBrackets(code) > 0)
        return AutoCloseAction::InsertCloser;
    // After "f(" was completed to "f()", typing the closer gives "f())". The count is -1, so the
    // extra one goes.
    if (typed == ')' && !in_string && next == ')' && CountUnclosedBrackets(code) < 0)
        return AutoCloseAction::DeleteNext;
    // A first quote makes the count odd and gets its partner. Typing the closing quote of "a"
    // before that partner makes three, so one is deleted.
    if (typed == '"' && HasOpenQuote(code)) {
        if (next == '"')
            return AutoCloseAction::DeleteNext;
        if (closer_fits)
            return AutoCloseAction::InsertCloser;
    }
    return AutoCloseAction::None;
}

std::string_view LeadingBlanks(std::string_view line)
{
    return line.substr(0, source::SkipSpaces(line, 0));
}

size_t FindTodoNote(std::string_view line)
{
    // With no comment the search starts at npos and finds nothing.
    return line.find(kTodoMarker, FindComment(line));
}

std::string FormatTodoNote(std::string_view line, std::string_view note, std::string_view date)
{
    std::string text = FindComment(line) != std::string_view::npos ? "  " : common::Trim(line).empty() ? "' " : "   ' ";
    return text.append(kTodoMarker).append(" : ").append(note).append(" - ").append(date);
}

size_t LengthWithoutTodoNote(std::string_view line)
{
    std::string_view kept = line.substr(0, FindTodoNote(line));
    const size_t comment = FindComment(line);
    if (kept.size() == line.size())
        return line.size();

    // What FormatTodoNote put in front comes off exactly, so that blanks the line had before survive.
    if (common::TrimRight(kept.substr(comment)) != "'")
        return kept.ends_with("  ") ? kept.size() - 2 : common::TrimRight(kept).size();
    // Only the apostrophe is left, so it goes too. "x = 1   ' " followed by a note has its comment
    // at 8, and 8 - 3 gives back the 5 bytes of "x = 1". On a blank line the indent stays.
    kept = kept.substr(0, comment);
    if (common::Trim(kept).empty())
        return kept.size();
    return kept.ends_with("   ") ? kept.size() - 3 : common::TrimRight(kept).size();
}

} // namespace host
