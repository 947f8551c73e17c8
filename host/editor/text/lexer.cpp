/*
 * Splits one line into tokens and gives each a style, from the keyword map, the declared routine
 * names and the position in the statement. Next picks the kind of token by its first character,
 * and the Take functions cut it off and move at_ forward. A few flags carry what the earlier
 * tokens mean for the later ones. BuildKeywordStyleMap must fill the map first, and
 * g_DeclaredNames must be current for routine names to be recognised.
 */
#include "host/editor/text/lexer.h"

#include "common/text/split.h"
#include "host/devices/models/board_keywords.h"
#include "host/editor/text/declared_names.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/text/source_line.h"

#include <ranges>
#include <unordered_map>

namespace host {
namespace {

constexpr std::string_view kOperators = "+-*/\\^=<>(),;:";

// Coloured as commands, although they only stand inside a statement.
constexpr std::string_view kInnerKeywords =
    "THEN TO STEP AND OR NOT INV XOR MOD AS INTEGER FLOAT STRING UNTIL EXPLICIT DEFAULT NONE BASE DIN DOUT PULLUP "
    "PULLDOWN OFF IS AIN INTH INTL INTB SKIP ABORT IGNORE OUTPUT APPEND RANDOM FILE DIR ALL WRITE CHECK COM1 COM2 "
    "SLAVE";

std::unordered_map<std::string, CodeStyle> g_KeywordStyles;

void SetStyle(const auto& words, CodeStyle style)
{
    // A later list overrides an earlier one for the same word. Words are stored as they are spelt,
    // but GetKeywordStyle looks them up in capitals, so the lists must be in capitals.
    for (const auto& word : words)
        g_KeywordStyles[std::string(word)] = style;
}

} // namespace

void BuildKeywordStyleMap()
{
    g_KeywordStyles.clear();
    SetStyle(HostCommandList(), CodeStyle::Command);
    SetStyle(common::SplitWords(kInnerKeywords), CodeStyle::Command);
    SetStyle(HostFunctionList(), CodeStyle::Function);
    SetStyle(common::SplitWords("KX.ERRNO KX.ERRMSG$"), CodeStyle::Function);
    SetStyle(std::views::keys(g_BoardCommands), CodeStyle::Command);
    SetStyle(std::views::keys(g_BoardFunctions), CodeStyle::Function);
}

CodeStyle GetKeywordStyle(std::string_view word)
{
    const auto found = g_KeywordStyles.find(common::UpperCase(word));
    return found == g_KeywordStyles.end() ? CodeStyle::Plain : found->second;
}

Token LineLexer::Next()
{
    if (at_ >= line_.size())
        return {};
    // Set by TakeComment, which stops just before the marker. Without a marker the comment has
    // taken the whole line and the test above ends it.
    if (at_todo_note_)
        return Take(std::string_view::npos, CodeStyle::TodoNote);
    if (line_[at_] == '\'')
        return TakeComment();
    if (line_[at_] == '"')
        return TakeString();
    if (const size_t length = source::NumberLengthAt(line_, at_)) {
        // command_may_follow_ stays as it was, so DATA is still recognised after a line number.
        label_may_follow_ = false;
        return Take(length, CodeStyle::Number);
    }
    const std::string_view word = source::NameAt(line_, at_);
    return word.empty() ? TakeSymbol() : TakeWord(word);
}

Token LineLexer::Take(size_t length, CodeStyle style)
{
    // substr cuts an overlong length, npos included, to the end of the line, so at_ advances by
    // the size actually taken.
    const Token token{at_, line_.substr(at_, length), style, in_data_};
    at_ += token.text.size();
    return token;
}

Token LineLexer::TakeComment()
{
    at_todo_note_ = true;
    return Take(line_.substr(at_).find(kTodoMarker), CodeStyle::Comment);
}

Token LineLexer::TakeString()
{
    label_may_follow_ = command_may_follow_ = false;
    // A string ends at its quote or at the line end. For "ab" with both quotes, end is 3 and the
    // length 3 - 0 + 1 = 4; without the closing quote the length is 3.
    const size_t end = std::min(line_.find_first_of("\"\r\n", at_ + 1), line_.size());
    return Take(end - at_ + (source::CharAt(line_, end) == '"' ? 1 : 0), CodeStyle::String);
}

Token LineLexer::TakeSymbol()
{
    // A colon ends a DATA list and starts a new statement. Other characters, blanks among them,
    // leave the flags alone.
    if (line_[at_] == ':') {
        label_may_follow_ = command_may_follow_ = true;
        in_data_ = false;
    }
    return Take(1, kOperators.find(line_[at_]) != std::string_view::npos ? CodeStyle::Operator : CodeStyle::Plain);
}

Token LineLexer::TakeWord(std::string_view word)
{
    if (common::EqualsIgnoringCase(word, "REM"))
        return Take(std::string_view::npos, CodeStyle::Comment);

    CodeStyle style = GetKeywordStyle(word);
    // A keyword wins over a routine name, and a routine name over a label.
    if (style == CodeStyle::Plain && g_DeclaredNames.routines.Find(word))
        style = CodeStyle::RoutineName;
    else if (style == CodeStyle::Plain && label_may_follow_ && source::CharAt(line_, at_ + word.size()) == ':')
        style = CodeStyle::Label;

    // The token is cut before in_data_ changes, so the word DATA itself is not a data item but the
    // words after it are.
    const Token token = Take(word.size(), style);
    in_data_ = in_data_ || (command_may_follow_ && common::EqualsIgnoringCase(word, "DATA"));
    label_may_follow_ = false;
    command_may_follow_ = source::IsOneOf(word, "THEN ELSE");
    return token;
}

} // namespace host
