/*
 * Searches with the editor's own target search and drops matches that begin in a comment or string
 * the user wants left out. FindInRange does the work in both directions and FindAll repeats it,
 * while StyleAt lexes the line of a match afresh to learn its style. Positions are byte offsets
 * into the editor's text.
 */
#include "host/editor/find/search.h"

#include "host/editor/editor_text.h"
#include "host/editor/text/lexer.h"

namespace host {
namespace {

// From the text itself, because the editor has colours only for the lines that it has shown.
CodeStyle StyleAt(int position)
{
    const int line = LineAt(position);
    const size_t column = position - LineStart(line);
    LineLexer lexer(GetEditorLine(line));
    while (const Token token = lexer.Next()) {
        if (column < token.start + token.text.size())
            return token.style;
    }
    return CodeStyle::Plain;
}

bool IsExcludedFindPosition(const Search& search, int position)
{
    if (!search.skip_comments && !search.skip_strings)
        return false;
    const CodeStyle style = StyleAt(position);
    return (search.skip_comments && (style == CodeStyle::Comment || style == CodeStyle::TodoNote)) ||
           (search.skip_strings && style == CodeStyle::String);
}

} // namespace

std::optional<TextRange> Search::FindInRange(int from, int to) const
{
    const bool backwards = to < from;
    Sci(sci::SCI_SETSEARCHFLAGS, (match_case ? sci::SCFIND_MATCHCASE : 0) | (whole_words ? sci::SCFIND_WHOLEWORD : 0));
    while (!text.empty() && from != to) {
        Sci(sci::SCI_SETTARGETRANGE, from, to);
        if (ui::kCodeEditor.SendPointer(sci::SCI_SEARCHINTARGET, text.size(), text.data()) < 0)
            break;
        const TextRange match{Sci(sci::SCI_GETTARGETSTART), Sci(sci::SCI_GETTARGETEND)};
        if (!IsExcludedFindPosition(*this, match.start))
            return match;
        // Goes on past the excluded match in the direction of the search; starting from the same
        // place would find it again without end.
        from = backwards ? match.start : match.end;
    }
    return std::nullopt;
}

std::vector<TextRange> Search::FindAll(TextRange range) const
{
    std::vector<TextRange> matches;
    while (const std::optional<TextRange> match = FindInRange(range.start, range.end)) {
        matches.push_back(*match);
        // Matches do not overlap: "aa" in "aaaa" gives 0 to 2 and 2 to 4.
        range.start = match->end;
    }
    return matches;
}

} // namespace host
