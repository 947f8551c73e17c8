/*
 * Runs LineLexer over each line and lists the words whose wanted spelling differs from the one in
 * the text. The style of a token chooses the rule: keywords may be capitalised, while routine
 * names and plain words follow the tables in CaseRules. The caller applies the result.
 */
#include "host/editor/text/respelling.h"

#include "common/text/split.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

std::string DeclaredSpelling(const NameTable* table, std::string_view word)
{
    // Find ignores letter case, so a declared spelling has the same length as the word it
    // replaces.
    const NameTable::Declaration* declaration = table ? table->Find(word) : nullptr;
    return declaration ? declaration->spelling : std::string(word);
}

std::string WantedSpelling(const Token& word, const CaseRules& rules)
{
    switch (word.style) {
    case CodeStyle::Command:
    case CodeStyle::Function: return rules.capitalise_keywords ? common::UpperCase(word.text) : std::string(word.text);
    // The lexer gives this style only to names in g_DeclaredNames, so a routine must be known
    // there as well as in the rules.
    case CodeStyle::RoutineName: return DeclaredSpelling(rules.routines, word.text);
    case CodeStyle::Plain: return DeclaredSpelling(rules.variables, word.text);
    default: return std::string(word.text);
    }
}

} // namespace

std::vector<Respelling> FindRespellings(std::string_view text, const CaseRules& rules)
{
    std::vector<Respelling> respellings;
    source::ForEachLine(text, [&](std::string_view line, int) {
        LineLexer lexer(line);
        while (const Token token = lexer.Next()) {
            // Lets only words through. The loop condition rules out an empty token, so front() has
            // a character to read.
            if (token.is_data_item || token.style == CodeStyle::Comment || !source::IsNameStart(token.text.front()))
                continue;
            // The token is a view into the text itself, so the difference of the pointers is its
            // position. Lexing a copy of the line would break this.
            if (std::string wanted = WantedSpelling(token, rules); wanted != token.text)
                respellings.push_back({static_cast<size_t>(token.text.data() - text.data()), std::move(wanted)});
        }
    });
    return respellings;
}

} // namespace host
