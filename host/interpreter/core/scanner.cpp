/*
 * Reads the current statement from left to right by moving the one shared position in
 * g_StatementText. The Accept functions pass a match and otherwise skip only blanks; the Expect
 * functions turn a missing match into an error, and read nothing once an error is pending. The
 * Read functions drop that result, so their callers must test for a pending error later.
 */
#include "host/interpreter/core/scanner.h"

#include "common/text/encoding.h"
#include "host/interpreter/core/source.h"

namespace host {
namespace {

// Moves the position past the blanks for good, so a caller that adds the matched length to it
// lands just after the match.
std::u16string_view Unread()
{
    SkipBlanks();
    // substr throws for a start beyond the end, hence the clamp; at the end the view is empty.
    return g_StatementText.text.substr(std::min(g_StatementText.position, g_StatementText.text.size()));
}

} // namespace

ScannerState g_StatementText{std::make_shared<Source>(u"")};

void SetStatementText(std::u16string_view text)
{
    // ScanFrom keeps its own share of the source, so the text outlives this temporary pointer.
    ScanFrom(*InternSource(text), 0);
}

std::u16string_view GetRestOfStatement()
{
    return TrimSpaces(g_StatementText.text.substr(std::min(g_StatementText.position, g_StatementText.text.size())));
}

void SkipRestOfStatement()
{
    g_StatementText.position = g_StatementText.text.size();
}

bool AcceptText(std::string_view literal)
{
    // Where less text is left than the literal needs, the lengths differ and the comparison fails.
    if (!std::ranges::equal(Unread().substr(0, literal.size()), literal))
        return false;
    g_StatementText.position += literal.size();
    return true;
}

bool AcceptKeyword(std::string_view word)
{
    if (!StartsWithWord(Unread(), word))
        return false;
    g_StatementText.position += word.size();
    return true;
}

std::string ScanName()
{
    const std::u16string_view unread = Unread();
    const size_t length = NameLength(unread);
    g_StatementText.position += length;
    return ToUpperName(unread.substr(0, length));
}

bool ExpectStatementEnd()
{
    if (!ErrorPending() && !AtStatementEnd())
        SetInterpreterError(SyntaxErrorHere());
    return !ErrorPending();
}

bool ExpectText(std::string_view literal)
{
    if (!ErrorPending() && !AcceptText(literal))
        SetInterpreterError("Expected " + std::string(literal));
    return !ErrorPending();
}

bool ExpectText(std::string_view literal, std::string_view message)
{
    return !ErrorPending() && Require(AcceptText(literal), message);
}

bool ExpectKeyword(std::string_view word, std::string_view message)
{
    return !ErrorPending() && Require(AcceptKeyword(word), message);
}

bool ExpectCommaOrError(std::string_view usage)
{
    return ExpectText(",", usage);
}

void ReadText(std::string_view literal)
{
    static_cast<void>(ExpectText(literal));
}

void ReadText(std::string_view literal, std::string_view message)
{
    static_cast<void>(ExpectText(literal, message));
}

void ReadKeyword(std::string_view word, std::string_view message)
{
    static_cast<void>(ExpectKeyword(word, message));
}

void ReadComma(std::string_view usage)
{
    static_cast<void>(ExpectCommaOrError(usage));
}

void ReportLeftoverText()
{
    static_cast<void>(ExpectStatementEnd());
}

std::string SyntaxErrorHere()
{
    return "Syntax error near '" + common::ToUtf8(Unread()) + "'";
}

std::string ScanTextAlignment()
{
    const std::u16string_view unread = Unread();
    const size_t length = std::ranges::find_if_not(unread, common::IsLetter<char16_t>) - unread.begin();
    const size_t next = SkipWhiteFrom(unread, length);
    // In "C, 5" a comma follows the letters, so they may be an alignment; in "C1" or "C + 1" they
    // begin an expression and stay unread.
    const bool stands_alone = next == unread.size() || std::u16string_view(u",:'").find(unread[next]) != kNotFound;
    std::string letters = ToUpperName(unread.substr(0, length));
    if (!stands_alone || !IsTextAlignSpec(letters))
        return {};
    g_StatementText.position += length;
    return letters;
}

} // namespace host
