// The current statement and the scan position in it. Every handler reads its arguments through these functions and
// those of evaluator.h. The dispatcher leaves the position just after the keyword or the function's name.
//
// Keywords and punctuation are given as plain ASCII literals, and names come back in upper case as std::string.
#pragma once

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/syntax.h"

#include <memory>
#include <string>
#include <string_view>

namespace host {

class Source;

struct ScannerState {
    std::shared_ptr<Source> source; // keeps the text alive, and remembers what its parts were parsed into
    std::u16string_view text;
    size_t position = 0; // of the next character, from 0; save and restore it to look ahead
};

extern ScannerState g_StatementText;

// Makes a copy of the text the current statement, with the position at its start.
void SetStatementText(std::u16string_view text);

// Puts the current statement and position back when it goes out of scope: for scanning another text on the way.
class ScannerGuard {
public:
    ScannerGuard() : saved_(g_StatementText) {}
    explicit ScannerGuard(std::u16string_view text) : ScannerGuard() { SetStatementText(text); }
    ~ScannerGuard() { g_StatementText = std::move(saved_); }
    ScannerGuard(const ScannerGuard&) = delete;
    ScannerGuard& operator=(const ScannerGuard&) = delete;

private:
    ScannerState saved_;
};

// 0 beyond the end.
inline char16_t CharCodeAt(size_t position)
{
    return position < g_StatementText.text.size() ? g_StatementText.text[position] : u'\0';
}

// Everything below skips blanks first.
inline void SkipBlanks()
{
    while (IsBlank(CharCodeAt(g_StatementText.position)))
        ++g_StatementText.position;
}

// The next character, which stays unread; 0 at the end.
inline char16_t PeekChar()
{
    SkipBlanks();
    return CharCodeAt(g_StatementText.position);
}

inline bool AtStatementEnd()
{
    SkipBlanks();
    return g_StatementText.position >= g_StatementText.text.size();
}

// What is still unread, trimmed. The position stays. The view is good until the statement has finished.
std::u16string_view GetRestOfStatement();
void SkipRestOfStatement();

// Exact text, for punctuation and operators.
bool AcceptText(std::string_view literal);

// A whole word in any letter case.
bool AcceptKeyword(std::string_view word);

// A name with its type suffix, in upper case; empty when none starts here.
std::string ScanName();

// The Expect functions are true when the statement can go on: what they expect was there and no error is pending.
[[nodiscard]] bool ExpectStatementEnd();
[[nodiscard]] bool ExpectText(std::string_view literal); // else "Expected " and the literal
[[nodiscard]] bool ExpectText(std::string_view literal, std::string_view message);
[[nodiscard]] bool ExpectKeyword(std::string_view word, std::string_view message);
[[nodiscard]] bool ExpectCommaOrError(std::string_view usage);

// The same for a step whose failure the statement's later checks see: the first error of a statement is the one that
// it reports, so reading on after it changes nothing.
void ReadText(std::string_view literal);
void ReadText(std::string_view literal, std::string_view message);
void ReadKeyword(std::string_view word, std::string_view message);
void ReadComma(std::string_view usage);

// The last step of a statement or function whose work does not depend on it: text left after its arguments is a
// syntax error.
void ReportLeftoverText();

// "Syntax error near '...'" with the unread text.
std::string SyntaxErrorHere();

// The bare alignment letters of a drawing statement, in upper case; empty, with nothing read, when there are none.
std::string ScanTextAlignment();

} // namespace host
