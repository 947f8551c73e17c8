// LONGSTRING: the statement that edits long strings, and prints them.
#include "common/text/encoding.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/text_case.h"
#include "host/interpreter/core/variables/long_strings.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/long_string_cipher.h"
#include "host/interpreter/storage/open_files.h"

#include <algorithm>

namespace host {
namespace {

struct Destination {
    ArrayRef array;
    std::u16string text;
};

// LONGSTRING PRINT [#fnbr,] src%() [;]
void LongStringPrint()
{
    int file = 0;
    if (PeekChar() == '#') {
        file = ParseOpenFileNumber();
        if (ErrorPending() || !ExpectText(",", "Expected , after the file number"))
            return;
    }
    const ArrayRef array = CheckLongStringArray();
    if (!array)
        return;
    const std::u16string text = GetLongStringText(array);
    const bool newline = !AcceptText(";");
    if (!ExpectStatementEnd())
        return;
    if (file >= 1)
        return WriteFileChannel(file, newline ? text + u"\r\n" : text);
    WriteConsoleOutput(text, newline);
}

int64_t CountArgument(std::string_view message)
{
    if (!ExpectText(",", message))
        return 0;
    return EvalInteger();
}

std::u16string SourceText()
{
    if (!ExpectText(",", "Expected , and the source long string"))
        return {};
    return GetLongStringText(CheckLongStringArray());
}

void Append(Destination& d)
{
    if (ExpectText(",", "Expected ,"))
        d.text += EvalString();
}

void Load(Destination& d)
{
    const int64_t count = CountArgument("Expected ,");
    if (ErrorPending() || !ExpectText(",", "Use LONGSTRING LOAD array%(), nbr, string$"))
        return;
    const std::u16string text = EvalString();
    d.text = text.substr(0, static_cast<size_t>(std::clamp<int64_t>(count, 0, std::ssize(text))));
}

void Replace(Destination& d)
{
    if (!ExpectText(",", "Expected ,"))
        return;
    const std::u16string text = EvalString();
    if (ErrorPending() || !ExpectText(",", "Use LONGSTRING REPLACE array%(), string$, start"))
        return;
    const int64_t start = EvalInteger();
    if (ErrorPending() ||
        !Require(start >= 1 && start <= std::ssize(d.text) + 1,
                 "LONGSTRING REPLACE: start " + std::to_string(start) + " is outside the long string"))
        return;
    const size_t at = static_cast<size_t>(start - 1);
    d.text = d.text.substr(0, at) + text + (at + text.size() < d.text.size() ? d.text.substr(at + text.size()) : u"");
}

void Left(Destination& d, bool from_end)
{
    const std::u16string source = SourceText();
    const int64_t count = ErrorPending() ? 0 : CountArgument("Expected , and the number of characters");
    const size_t n = static_cast<size_t>(std::clamp<int64_t>(count, 0, std::ssize(source)));
    d.text = from_end ? source.substr(source.size() - n) : source.substr(0, n);
}

void Mid(Destination& d)
{
    const std::u16string source = SourceText();
    const int64_t start = ErrorPending() ? 0 : CountArgument("Expected , and the start");
    int64_t count = -1;
    ScanOptionalCommaInt(count);
    if (ErrorPending() || !Require(start >= 1, "LONGSTRING MID: start must be 1 or more"))
        return;
    if (start > std::ssize(source)) {
        d.text.clear();
        return;
    }
    d.text =
        source.substr(static_cast<size_t>(start - 1), count < 0 ? std::u16string::npos : static_cast<size_t>(count));
}

// A text longer than the array could hold is refused before it is made.
void Resize(Destination& d)
{
    const int64_t length = std::max<int64_t>(CountArgument("Expected ,"), 0);
    const int64_t capacity = LongStringCapacity(d.array);
    if (!ErrorPending() && Require(length <= capacity, "Long string too long for " + d.array.Name() + "() (room for " +
                                                           std::to_string(capacity) + " characters)"))
        d.text.resize(static_cast<size_t>(length), u'\0');
}

void Trim(Destination& d)
{
    const int64_t count = std::max<int64_t>(CountArgument("Expected ,"), 0);
    d.text.erase(0, static_cast<size_t>(std::min<int64_t>(count, std::ssize(d.text))));
}

void SetByte(Destination& d)
{
    const int64_t byte = CountArgument("Expected ,");
    if (ErrorPending() || !ExpectText(",", "Use LONGSTRING SETBYTE array%(), nbr, data"))
        return;
    const int64_t data = EvalInteger();
    const int64_t position = byte - g_InterpOptions.base + 1;
    if (ErrorPending() ||
        !Require(position >= 1 && position <= std::ssize(d.text),
                 "LONGSTRING SETBYTE: byte " + std::to_string(byte) + " is outside the long string") ||
        !Require(data >= 0 && data <= 255, "LONGSTRING SETBYTE: data must be 0 to 255"))
        return;
    d.text[static_cast<size_t>(position - 1)] = static_cast<char16_t>(data);
}

struct EditForm {
    std::string_view name;
    void (*edit)(Destination& d);
};

constexpr EditForm kEdits[] = {
    {"APPEND", Append},
    {"CLEAR", [](Destination& d) { d.text.clear(); }},
    {"COPY", [](Destination& d) { d.text = SourceText(); }},
    {"CONCAT", [](Destination& d) { d.text += SourceText(); }},
    {"LCASE", [](Destination& d) { d.text = LowerCaseText(d.text); }},
    {"UCASE", [](Destination& d) { d.text = UpperCaseText(d.text); }},
    {"LEFT", [](Destination& d) { Left(d, false); }},
    {"RIGHT", [](Destination& d) { Left(d, true); }},
    {"MID", Mid},
    {"LOAD", Load},
    {"REPLACE", Replace},
    {"RESIZE", Resize},
    {"SETBYTE", SetByte},
    {"TRIM", Trim},
};

} // namespace

void StmtLongString()
{
    const std::string word = ScanName();
    if (word == "PRINT")
        return LongStringPrint();
    if (word == "AES128" || word == "BASE64")
        return StmtLongStringCipher(word);
    const auto* form = std::ranges::find(kEdits, word, &EditForm::name);
    if (!Require(form != std::end(kEdits), "Unknown LONGSTRING command " + word))
        return;
    Destination destination{CheckLongStringArray()};
    if (!destination.array)
        return;
    destination.text = GetLongStringText(destination.array);
    form->edit(destination);
    if (!ErrorPending() && ExpectStatementEnd())
        StoreLongString(destination.array, destination.text);
}

} // namespace host
