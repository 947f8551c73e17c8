/*
 * Builds a sorted table of the clauses of block IFs and answers lookups from it. IfTableBuild
 * walks the images twice, first to count the clauses and then to fill the entries, so the text
 * must not change in between. Without clauses or memory the table stays empty and each lookup
 * gives null. The routines at the end read the IF statement itself and need no table.
 */
#include "firmware/interpreter/program/if_table.h"

#include <algorithm>
#include <span>

#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/text.h"

namespace fw {
namespace {

// Blocks nested deeper get no entries, but are still counted so that each END IF meets its own IF.
constexpr int kMaxTabledDepth = 64;

// In the order of their addresses.
std::span<IfTableEntry> iftab;

bool IsClause(const StatementWalker& walker)
{
    const int command = walker.command();
    return command == cmdELSE || IsElseIf(command) || (command == cmdIF && IsBlockIf(walker.statement()));
}

// An upper limit for the entries: a stray ELSE is counted here but never written.
int CountClauses(Text image)
{
    int count = 0;
    for (StatementWalker walker(image); walker.NextCommand();)
        count += IsClause(walker);
    return count;
}

// Writes the entries of one image from `out` on, and returns the place behind them.
IfTableEntry* iftab_build_region(Text image, IfTableEntry* out)
{
    // `first` is the entry of the block's IF; `newest` is the clause that still waits for its
    // successor.
    struct OpenBlock {
        IfTableEntry* first;
        IfTableEntry* newest;
    } open[kMaxTabledDepth];
    int depth = 0;

    for (StatementWalker walker(image); walker.NextCommand();) {
        const bool ends_block = IsEndIf(walker.command());
        if (!ends_block && !IsClause(walker))
            continue;
        if (walker.command() == cmdIF) {
            if (depth++ < kMaxTabledDepth) {
                open[depth - 1] = {out, out};
                (out++)->clause = walker.statement();
            }
            continue;
        }
        if (depth > 0 && depth <= kMaxTabledDepth) {
            OpenBlock& block = open[depth - 1];
            // For IF, ELSE, END IF, the ELSE fills in the IF's successor, and the END IF fills in
            // the ELSE's and then the `end_if` of both.
            block.newest->next_clause = walker.statement();
            block.newest->next_line = walker.line();
            if (ends_block) {
                // The blocks inside this one have their ends already.
                for (IfTableEntry& entry : std::span(block.first, out))
                    entry.end_if = entry.end_if ? entry.end_if : walker.statement();
            } else {
                block.newest = out;
                (out++)->clause = walker.statement();
            }
        }
        // The test keeps a stray END IF from taking the depth below zero.
        if (ends_block && depth > 0)
            --depth;
    }
    return out;
}

} // namespace

void IfTableBuild()
{
    IfTableFree();
    int clauses = 0;
    for (const Text image : ImagesInUse())
        clauses += CountClauses(image);
    // The entries must start as zeros, since a null `end_if` marks a block whose end has not been
    // found.
    auto* first = clauses > 0 ? static_cast<IfTableEntry*>(GetMemoryNull(clauses * sizeof(IfTableEntry))) : nullptr;
    if (!first)
        return;

    IfTableEntry* end = first;
    for (const Text image : ImagesInUse())
        end = iftab_build_region(image, end);
    iftab = {first, end};
    std::ranges::sort(iftab, {}, &IfTableEntry::clause); // the library may lie above the program
}

void IfTableFree()
{
    FreeMemory(iftab.data());
    IfTableForget();
}

void IfTableForget()
{
    iftab = {};
}

const IfTableEntry* IfTableLookup(Text clause)
{
    // The search gives the first entry at or above `clause`, which may be a later clause, hence
    // the comparison.
    const auto entry = std::ranges::lower_bound(iftab, clause, {}, &IfTableEntry::clause);
    return entry != iftab.end() && entry->clause == clause ? &*entry : nullptr;
}

Text FindThenOrElse(Text p)
{
    // Strings and comments hold no bytes with the top bit set, so only a command token could be mistaken.
    if (commandtbl_at(p) != kNoCommand)
        p += kCommandTokenSize;
    while (*p != 0 && *p != tokenTHEN && *p != tokenELSE)
        ++p;
    return p;
}

Text IfInlineCommand(Text p)
{
    p = FindThenOrElse(p);
    return *p ? SkipSpaces(p + 1) : nullptr;
}

bool IsBlockIf(Text statement)
{
    const Text rest = IfInlineCommand(statement);
    // "IF x THEN" alone opens a block; "IF x THEN PRINT" does not.
    if (rest)
        return AtStatementEnd(rest);
    const Text end = StatementEnd(statement);
    // Without THEN or ELSE, a GOTO makes it a single-line IF.
    return std::find(statement + kCommandTokenSize, end, tokenGOTO) == end;
}

} // namespace fw
