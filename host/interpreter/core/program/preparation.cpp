// Cuts program text into the statements of the line table.
#include "host/interpreter/core/program/preparation.h"

#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/run/run_path.h"
#include "host/interpreter/core/syntax.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::string_view kRem = "REM";

// At the start of a line, these and a colon are a statement, not a label.
constexpr std::string_view kNoLabels[] = {"ELSE", "ENDIF", "LOOP",      "DO",    "NEXT",  "WEND", "RETURN",
                                          "END",  "CLS",   "RANDOMIZE", "PRINT", "FLAGS", kRem};

bool StartsWithRem(std::u16string_view text)
{
    return StartsWithWord(text, kRem) && NameLength(text) == kRem.size();
}

// One source line, taken apart from left to right.
class LineCutter {
public:
    LineCutter(std::u16string text, int source_line) : text_(std::move(text)), source_line_(source_line)
    {
        std::ranges::replace(text_, u'\t', u' ');
    }

    void Cut()
    {
        TakeLineNumber();
        TakeLabel();
        DropComment();
        while (position_ < text_.size())
            TakeStatement();
    }

private:
    std::u16string_view Rest()
    {
        position_ = std::min(text_.find_first_not_of(u' ', position_), text_.size());
        return std::u16string_view(text_).substr(position_);
    }

    void TakeLineNumber()
    {
        const std::u16string_view word = Rest().substr(0, Rest().find(u' '));
        if (word.empty() || !std::ranges::all_of(word, IsDigitChar))
            return;
        g_Labels[ToUpperName(word)] = g_LineCount + 1;
        position_ += word.size();
    }

    void TakeLabel()
    {
        const std::u16string_view rest = Rest();
        const size_t length = NameLength(rest);
        if (length == 0 || IsTypeSuffix(rest[length - 1]) || !rest.substr(length).starts_with(u':'))
            return;
        const std::string name = ToUpperName(rest.substr(0, length));
        if (std::ranges::count(kNoLabels, name) > 0)
            return;

        if (!g_DuplicateLabel && g_Labels.contains(name))
            g_DuplicateLabel = {source_line_, common::ToUtf8(rest.substr(0, length + 1))};
        g_Labels[name] = g_LineCount + 1;
        position_ += length + 1;
    }

    // A comment starts at an apostrophe, or at a REM where a statement could start. The word itself stays,
    // so that "IF x THEN REM" remains a single-line IF.
    void DropComment()
    {
        bool quoted = false;
        bool at_statement = true;
        for (size_t at = position_; at < text_.size(); ++at) {
            const std::u16string_view rest = std::u16string_view(text_).substr(at);
            quoted ^= rest[0] == '"';
            if (quoted || rest[0] == ' ')
                continue;
            if (rest[0] == '\'')
                return text_.resize(at);
            if (at_statement && StartsWithRem(rest))
                return text_.resize(at + kRem.size());
            at_statement = rest[0] == ':' || StartsWithWord(rest, "THEN") || StartsWithWord(rest, "ELSE");
            at += std::max<size_t>(NameLength(rest), 1) - 1;
        }
    }

    // A single-line IF keeps the rest of its line, colons and all.
    void TakeStatement()
    {
        const std::u16string_view rest = Rest();
        std::u16string_view statement = rest.substr(0, FindStatementSeparator(rest));
        if (IsSingleLineIf(statement))
            statement = rest;
        AddStatementRecord(TrimSpaces(statement));
        position_ += statement.size() + 1;
    }

    void AddStatementRecord(std::u16string_view statement) const
    {
        if (statement.empty() || StartsWithRem(statement))
            return;
        g_ProgramLines.push_back({
            .text = std::u16string(statement),
            .source_line = source_line_,
            .starts_line = g_ProgramLines.back().source_line != source_line_,
            .start_column = static_cast<int>(position_),
            .end_column = static_cast<int>(position_ + statement.size()),
        });
        ++g_LineCount;
    }

    std::u16string text_;
    int source_line_;
    size_t position_ = 0;
};

void AddProgramTextLines(std::string_view text, bool is_library)
{
    std::vector<std::string> lines = common::SplitLines(text);
    ExtractCsubAndFontBlocks(lines);
    int number = 0;
    for (const std::string& line : lines) {
        ++number;
        // The user's characters stand as typed: a literal keeps "25°C" whole, one UTF-16 unit a character.
        LineCutter(common::ToUtf16(line), is_library ? -number : number).Cut();
    }
}

} // namespace

void PrepareProgramText(std::string_view text)
{
    WriteOutRunPath(); // while its stretches' records are still there
    ForgetCompiledStatements();
    g_ProgramLines.resize(1);
    g_LineCount = 0;
    g_Labels.clear();
    g_DuplicateLabel.reset();
    g_SubTable.clear();
    g_RoutineBaseNames.clear();
    g_DefinedFonts = {};
    g_CsubNames.clear();
    g_CsubCode.clear();

    AddProgramTextLines(g_LibraryText, true);
    g_PreparedProblems.clear(); // the library's are not the user's to mend here
    AddProgramTextLines(text, false);
}

} // namespace host
