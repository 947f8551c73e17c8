/*
 * Sorts the lines of a program by what its "#" directives make of them, and does the text work
 * those directives ask for. ScanDirectiveLine must see the lines in order with one DirectiveState,
 * because a block comment or a debug switch affects the lines after it. It only reports #INCLUDE
 * and #DEFINE; callers then read the file name or pass the line to ParseDefine and ApplyDefines.
 * CrunchProgramText is independent of that state and shrinks a whole text.
 */
#include "host/interpreter/text/directives.h"

#include "common/text/split.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

// Upper case, with single blanks between its words.
std::string NormaliseDirective(std::string_view line)
{
    // ApplyDirective compares plain prefixes, so "#comment   start" has to become "#COMMENT START"
    // first.
    return common::UpperCase(common::Join(common::SplitWords(line), " "));
}

bool IsIncludeLine(std::string_view line)
{
    return common::StartsWithIgnoringCase(common::TrimLeft(line), "#INCLUDE");
}

SourceLineKind ApplyDirective(std::string_view directive, DirectiveState& state)
{
    // The end of a block is tested before the block itself, or no block could be closed.
    // Everything else inside one is dropped, so a debug switch there has no effect and a second
    // START does not nest.
    if (directive.starts_with("#COMMENT END"))
        state.in_comment_block = false;
    else if (state.in_comment_block)
        return SourceLineKind::Dropped;
    else if (directive.starts_with("#COMMENT START"))
        state.in_comment_block = true;
    else if (directive.starts_with("#KXDEBUG ON"))
        state.debug_off = false;
    else if (directive.starts_with("#KXDEBUG OFF"))
        state.debug_off = true;
    else if (directive.starts_with("#INCLUDE"))
        return SourceLineKind::Include;
    else if (directive.starts_with("#DEFINE"))
        return SourceLineKind::Define;
    return SourceLineKind::Dropped;
}

const Define* MatchDefine(std::string_view rest, std::span<const Define> defines)
{
    for (const Define& define : defines) {
        // An empty name would match everywhere and move ApplyDefines forward by nothing, so its
        // loop would not end. Among several matches the first in the list wins.
        if (define.from.empty() || !common::StartsWithIgnoringCase(rest, define.from))
            continue;
        // The boundary matters just when the name ends like an identifier: "LED" does not match in
        // "LEDS", but a name ending in a bracket may be followed by anything.
        if (!source::IsIdentifierChar(define.from.back()) ||
            !source::IsIdentifierChar(source::CharAt(rest, define.from.size())))
            return &define;
    }
    return nullptr;
}

} // namespace

SourceLineKind ScanDirectiveLine(std::string_view line, DirectiveState& state)
{
    line = common::Trim(line);
    // Directives are handled before the block test, because ApplyDirective has to see the line
    // that ends the block.
    if (line.starts_with('#'))
        return ApplyDirective(NormaliseDirective(line), state);
    if (state.in_comment_block)
        return SourceLineKind::Dropped;
    if (line.empty() || line.starts_with('\'') || source::StartsWithWord(line, "REM"))
        return SourceLineKind::Comment;
    return state.debug_off && source::StartsWithWord(line, "KXDEBUG") ? SourceLineKind::DebugOff : SourceLineKind::Code;
}

bool HasIncludeLines(std::string_view program)
{
    bool found = false;
    source::ForEachLine(program, [&](std::string_view line, int) { found = found || IsIncludeLine(line); });
    return found;
}

std::vector<std::string> ListIncludeFiles(std::string_view program)
{
    std::vector<std::string> names;
    source::ForEachLine(program, [&](std::string_view line, int) {
        if (IsIncludeLine(line) && !source::FirstQuoted(line).empty())
            names.emplace_back(source::FirstQuoted(line));
    });
    return names;
}

std::string CompleteIncludeName(std::string_view name)
{
    std::string complete = common::ReplaceAll(name, "\\", "/");
    const size_t last_mark = complete.find_last_of("/.");
    if (last_mark == std::string::npos || complete[last_mark] == '/')
        complete += ".INC";
    return complete;
}

std::optional<Define> ParseDefine(std::string_view line)
{
    // Splitting #DEFINE "A", "B" at the quotes puts A in field 1 and B in field 3, with the comma
    // between them in field 2.
    const std::vector<std::string> fields = common::Split(line, '"');
    if (fields.size() < 4)
        return std::nullopt;
    return Define{fields[1], fields[3]};
}

std::string ApplyDefines(std::string_view line, std::span<const Define> defines)
{
    if (defines.empty() || source::StartsWithWord(line, "REM"))
        return std::string(line);

    const std::string_view code = source::WithoutComment(line);
    std::string result;
    bool in_quotes = false;
    for (size_t at = 0; at < code.size();) {
        if (code[at] == '"')
            in_quotes = !in_quotes;
        const bool at_word_start = at == 0 || !source::IsIdentifierChar(code[at - 1]);
        if (const Define* define = !in_quotes && at_word_start ? MatchDefine(code.substr(at), defines) : nullptr) {
            // The scan continues after the replaced word in the source, so replacements are not
            // searched again and a definition that contains its own name cannot loop. With LED as
            // GP25, "LED=LEDS" becomes "GP25=LEDS".
            result += define->to;
            at += define->from.size();
        } else {
            result += code[at++];
        }
    }
    // The code is the front part of the line, so what follows it is the comment, which is put back
    // unchanged.
    return result.append(line.substr(code.size()));
}

std::string CrunchProgramText(std::string_view program)
{
    std::string crunched;
    source::ForEachLine(program, [&](std::string_view line, int) {
        const std::string_view code = common::Trim(source::WithoutComment(line));
        if (code.empty() || source::StartsWithWord(code, "REM"))
            return;
        bool in_quotes = false;
        for (const char ch : code) {
            if (ch == '"')
                in_quotes = !in_quotes;
            // Blanks inside a string are data and are kept; outside, a run of blanks or tabs
            // shrinks to one space.
            if (in_quotes || !common::IsSpace(ch))
                crunched += ch;
            else if (!crunched.ends_with(' '))
                crunched += ' ';
        }
        crunched += '\n';
    });
    return crunched;
}

} // namespace host
