/*
 * Reduces each statement to its effect on the block nesting and answers the editor's questions
 * from those effects. GetBlockEffect looks at the leading words alone, using the kBlocks table, so
 * no parse has to succeed. ScanGuideLevels adds the effects up into a depth for each line. For
 * typing aids, GetBlockCloser gives the text that would close a line's block, and
 * BlockNeedsClosing then tells from the whole program whether that closer is still lacking.
 * Nothing is kept between calls.
 */
#include "host/editor/text/blocks.h"

#include "common/text/split.h"
#include "host/interpreter/text/source_line.h"

namespace host {
namespace {

struct BlockSyntax {
    BlockKind kind;
    std::string_view opener;
    std::string_view closer;     // a closing word of its own; most blocks end with END and their opener
    std::string_view completion; // what the editor types
};

constexpr BlockSyntax kBlocks[] = {
    {BlockKind::Sub, "SUB", "", "End Sub"},      {BlockKind::Function, "FUNCTION", "", "End Function"},
    {BlockKind::Csub, "CSUB", "", ""},           {BlockKind::Type, "TYPE", "", "End Type"},
    {BlockKind::For, "FOR", "NEXT", "Next"},     {BlockKind::Do, "DO", "LOOP", "Loop"},
    {BlockKind::While, "WHILE", "WEND", "Wend"}, {BlockKind::Select, "SELECT", "", "End Select"},
    {BlockKind::If, "IF", "ENDIF", "EndIf"},
};

// What one statement does to the nesting.
struct BlockEffect {
    // Null for a branch and for a statement that neither opens nor closes a block. A depth_change
    // other than 0 comes with a block.
    const BlockSyntax* block = nullptr;
    int depth_change = 0;
    bool is_branch = false;

    bool Concerns(BlockKind kind) const { return block && block->kind == kind; }
    bool ConcernsRoutine() const { return Concerns(BlockKind::Sub) || Concerns(BlockKind::Function); }
};

// Some keywords also begin statements that open nothing.
bool OpensBlock(BlockKind kind, std::string_view rest)
{
    // The rest is what follows the keyword. TYPE needs a name and nothing after it. IF opens a
    // block when THEN ends the statement as a word of its own: "IF x > 1 THEN" does, "IF x > 1
    // THEN y = 2" does not. The length test keeps the index of the character before THEN in range.
    switch (kind) {
    case BlockKind::Type: return !source::TakeName(rest).empty() && rest.empty();
    case BlockKind::Select: return source::StartsWithWord(rest, "CASE");
    case BlockKind::If:
        return rest.size() > 4 && common::EndsWithIgnoringCase(rest, "THEN") &&
               !source::IsIdentifierChar(rest[rest.size() - 5]);
    default: return true;
    }
}

BlockEffect GetBlockEffect(std::string_view statement)
{
    const std::string_view keyword = source::TakeName(statement);
    if (keyword.empty())
        return {};
    // A branch leaves the depth as it is. SELECT CASE is not caught here, because its first word
    // is SELECT.
    if (source::IsOneOf(keyword, "ELSE ELSEIF CASE"))
        return {.is_branch = true};

    const bool is_end = common::EqualsIgnoringCase(keyword, "END");
    for (const BlockSyntax& block : kBlocks) {
        if (common::EqualsIgnoringCase(keyword, block.opener))
            return OpensBlock(block.kind, statement) ? BlockEffect{&block, 1} : BlockEffect{};
        if (is_end && source::StartsWithWord(statement, block.opener))
            return {&block, -1};
        // The keyword is not empty here, so an empty closer matches nothing. NEXT may name several
        // loops: "NEXT j, i" has one comma and gives -1 - 1 = -2.
        if (common::EqualsIgnoringCase(keyword, block.closer))
            return {&block,
                    block.kind == BlockKind::For ? -1 - static_cast<int>(std::ranges::count(statement, ',')) : -1};
    }
    return {};
}

template <class Visit>
void ForEachBlockEffect(std::string_view program, Visit visit)
{
    source::ForEachLine(program, [&](std::string_view line, int index) {
        source::ForEachStatement(line, [&](std::string_view statement) { visit(GetBlockEffect(statement), index); });
    });
}

std::string MatchKeywordCase(std::string_view keyword, std::string_view typed, bool capitals)
{
    // Typed "FOR" gives "NEXT", "for" gives "next", and a mixed "For" gives the spelling in the
    // table.
    if (capitals || std::ranges::none_of(typed, common::IsLower<char>))
        return common::UpperCase(keyword);
    if (std::ranges::none_of(typed, common::IsUpper<char>))
        return common::LowerCase(keyword);
    return std::string(keyword);
}

bool IsDefinition(BlockKind kind)
{
    return kind == BlockKind::Sub || kind == BlockKind::Function || kind == BlockKind::Csub || kind == BlockKind::Type;
}

// Definitions do not nest, so the next statement that concerns one decides.
bool DefinitionNeedsClosing(std::string_view program, int line, BlockKind kind)
{
    std::optional<bool> needs_closing;
    ForEachBlockEffect(program, [&](const BlockEffect& effect, int index) {
        // The first definition statement below the line settles it. Another opener means that this
        // one was left open, and a closer of the same kind means that it is closed. A closer of
        // another kind is passed over, and reaching the end of the program counts as unclosed.
        if (needs_closing || index <= line || !effect.block || !IsDefinition(effect.block->kind))
            return;
        if (effect.depth_change > 0)
            needs_closing = true;
        else if (effect.Concerns(kind))
            needs_closing = false;
    });
    return needs_closing.value_or(true);
}

// Counts the openers and closers between the routine boundaries around the line.
bool NestedBlockNeedsClosing(std::string_view program, int line, BlockKind kind)
{
    int unclosed = 0;
    bool past_routine = false;
    ForEachBlockEffect(program, [&](const BlockEffect& effect, int index) {
        // Both the start and the end of a routine above the line restart the count, so blocks left
        // open in other routines do not matter.
        if (effect.ConcernsRoutine() && index < line)
            unclosed = 0;
        past_routine = past_routine || (effect.ConcernsRoutine() && index > line);
        if (!past_routine && effect.Concerns(kind))
            unclosed += effect.depth_change;
    });
    return unclosed > 0;
}

} // namespace

std::vector<GuideLevel> ScanGuideLevels(std::string_view program)
{
    std::vector<GuideLevel> levels;
    int depth = 0;
    source::ForEachLine(program, [&](std::string_view line, int) {
        const int before = depth;
        int lowest = depth;
        source::ForEachStatement(line, [&](std::string_view statement) {
            const BlockEffect effect = GetBlockEffect(statement);
            // A closer too many leaves the depth at 0, so it cannot shift the lines below it.
            depth = std::max(depth + effect.depth_change, 0);
            lowest = std::min(lowest, effect.is_branch ? std::max(depth - 1, 0) : depth);
        });
        // The depth dipped and came back, as with ELSE or with "NEXT : FOR j = 1 TO 3". An ELSE at
        // depth 2 gets level 1 as a header, in line with its IF. Otherwise a line has the depth it
        // began with, so a closing line still belongs to its block.
        if (depth == before && lowest < before)
            levels.push_back({lowest, true});
        else
            levels.push_back({before, depth > before});
    });
    return levels;
}

std::optional<BlockCloser> GetBlockCloser(std::string_view line, bool capitals)
{
    std::string_view statement = common::Trim(source::WithoutComment(line));
    // GetBlockEffect works on its own copy of the view, so the statement still begins with its
    // keyword for the two TakeName calls below. The first takes the keyword and the second the
    // loop variable: "for i = 1 to 9" gives "next i".
    const BlockEffect effect = GetBlockEffect(statement);
    if (effect.depth_change <= 0 || effect.block->completion.empty())
        return std::nullopt;

    BlockCloser closer{effect.block->kind,
                       MatchKeywordCase(effect.block->completion, source::TakeName(statement), capitals)};
    if (const std::string_view variable = source::TakeName(statement);
        closer.kind == BlockKind::For && !variable.empty())
        closer.text += " " + std::string(variable);
    return closer;
}

bool BlockNeedsClosing(std::string_view program, int line, BlockKind kind)
{
    return IsDefinition(kind) ? DefinitionNeedsClosing(program, line, kind)
                              : NestedBlockNeedsClosing(program, line, kind);
}

} // namespace host
