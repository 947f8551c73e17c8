/*
 * Recovers the written spelling of names from the program's text. CollectDeclarationSpellings
 * fills g_DeclaredNameForms, and ApplyDeclaredNameCase reads it; a name that was not collected
 * comes back as it was given. IsConstantName does not use that map but looks at the variables and
 * the editor's text.
 */
#include "host/interpreter/text/name_spellings.h"

#include "common/text/split.h"
#include "host/interpreter/core/variables/scopes.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/text/source_line.h"

#include <unordered_map>

namespace host {
namespace {

// From the name in upper case, with its type suffix, to the name as written. Dots belong to a
// name, so "POS.X" can be a key.
std::unordered_map<std::string, std::string> g_DeclaredNameForms;

// In DIM INTEGER Buf(maxLen), Buf stands outside brackets and replaces an earlier spelling, while
// maxLen is a mere use and is kept only if it is the first.
void CollectFromStatement(std::string_view statement)
{
    bool in_declaration = false;
    int depth = 0;
    for (size_t at = 0; at < statement.size();) {
        const std::string_view word = source::NameAt(statement, at);
        if (word.empty()) {
            const char ch = statement[at];
            // Held at 0 or above, so a stray ")" does not hide the names after it.
            depth = std::max(depth + (ch == '(') - (ch == ')'), 0);
            // Jumps past the closing quote, so words in a string are not collected. Without one,
            // the position lands beyond the end and the loop stops.
            at = 1 + (ch == '"' ? std::min(statement.find('"', at + 1), statement.size()) : at);
            continue;
        }
        if (in_declaration && depth == 0 && !source::IsOneOf(word, "AS INTEGER FLOAT STRING LENGTH"))
            g_DeclaredNameForms[common::UpperCase(word)] = word;
        else
            g_DeclaredNameForms.try_emplace(common::UpperCase(word), word);
        in_declaration = in_declaration || source::IsOneOf(word, "DIM LOCAL STATIC");
        at += word.size();
    }
}

const std::string* FindSpelling(std::string_view name)
{
    const auto found = g_DeclaredNameForms.find(common::UpperCase(name));
    return found == g_DeclaredNameForms.end() ? nullptr : &found->second;
}

std::string Respell(std::string_view name)
{
    const std::string* spelling = FindSpelling(name);
    return spelling ? *spelling : std::string(name);
}

// For a member: each part between the dots and brackets has a spelling of its own.
std::string RespellParts(std::string_view text)
{
    // Dots are separators here, though IsIdentifierChar accepts them.
    const auto is_word_char = [](char ch) {
        return ch != '.' && (source::IsIdentifierChar(ch) || source::IsSuffix(ch));
    };
    std::string result;
    while (!text.empty()) {
        // At least 1, so that a dot or bracket is copied by itself and the loop moves on.
        const size_t length = std::max<size_t>(std::ranges::find_if_not(text, is_word_char) - text.begin(), 1);
        result += Respell(text.substr(0, length));
        text.remove_prefix(length);
    }
    return result;
}

bool DeclaresConstant(std::string_view statement, std::string_view name)
{
    // TakeName shortens the local view, which leaves "A = 1, B = 2" of CONST A = 1, B = 2 for the
    // split below.
    if (!source::IsOneOf(source::TakeName(statement), "CONST"))
        return false;
    return std::ranges::any_of(source::SplitArguments(statement), [&](std::string_view item) {
        return common::EqualsIgnoringCase(source::TakeName(item), name);
    });
}

} // namespace

void CollectDeclarationSpellings(std::string_view program)
{
    g_DeclaredNameForms.clear();
    source::ForEachLine(program,
                        [](std::string_view line, int) { source::ForEachStatement(line, CollectFromStatement); });
}

std::string ApplyDeclaredNameCase(std::string_view name)
{
    // The whole dotted name goes first, since "pos.x" is collected as one name. In "pos(3).x" the
    // parts were collected separately, so they are respelled one by one.
    if (name.find('.') != std::string_view::npos)
        return FindSpelling(name) ? Respell(name) : RespellParts(name);
    const std::string_view base = name.substr(0, name.find_first_of("({"));
    return Respell(base).append(name.substr(base.size()));
}

bool IsConstantName(std::string_view name)
{
    const std::string key = common::UpperCase(common::Trim(name));
    if (key.empty())
        return false;
    // An existing variable settles the answer, the outermost scope first, even if a CONST in the
    // editor says otherwise.
    for (int level = 0; level <= g_ScopeLevel; ++level) {
        if (const Variable* variable = FindVariableInScope(level, key))
            return variable->value.is_const;
    }
    bool found = false;
    source::ForEachLine(GetEditorText(), [&](std::string_view line, int) {
        // ForEachLine cannot be stopped early, so `found` skips the remaining work.
        source::ForEachStatement(
            line, [&](std::string_view statement) { found = found || DeclaresConstant(statement, key); });
    });
    return found;
}

} // namespace host
