/*
 * Finds the end or next clause of a block by walking the statements behind `start` while a
 * predicate counts the nesting. The answers go into a small table keyed by the start address,
 * which every search consults first. They are pointers into the program text, so ForgetBlockEnds
 * has to run when that text changes.
 */
#include "firmware/interpreter/program/block_search.h"

#include <array>

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/text.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/interpreter/program/if_table.h"

namespace fw {
namespace {

struct KnownAnswer {
    Text start;
    Clause found;
};

// Direct-mapped by address. A statement only ever starts one kind of search.
std::array<KnownAnswer, 509> known_answers;

// `is_wanted` sees every command in turn.
template <typename Predicate>
Clause Search(Text start, Predicate is_wanted)
{
    // Two starts that share a place overwrite each other; comparing the full address keeps one
    // from getting the other's answer.
    KnownAnswer& known = known_answers[AddressOf(start) % known_answers.size()];
    if (known.start == start)
        return known.found;

    for (StatementWalker walker(start); walker.NextCommand();) {
        if (is_wanted(walker)) {
            const Clause found{walker.statement(), walker.line()};
            if (InProgramMemory(start) || InLibrary(start)) // other text is gone by the next command line
                known = {start, found};
            return found;
        }
    }
    // A failed search is not remembered and walks again next time.
    return {};
}

// The loops of one kind that a statement opens: itself, or those behind the THEN and ELSE of a single-line IF.
int CountOpeners(const StatementWalker& walker, int opener)
{
    if (walker.command() != cmdIF)
        return walker.command() == opener;
    int count = 0;
    for (Text p = walker.statement(); (p = IfInlineCommand(p));)
        count += commandtbl_at(p) == opener;
    return count;
}

} // namespace

Text ForFindNext(Text start, Text variable_name)
{
    // The loop being closed counts as one, so `start` must lie behind its FOR.
    int depth = 1;
    const auto closes_loop = [&](const StatementWalker& walker) {
        depth += CountOpeners(walker, cmdFOR);
        // A NEXT that names the variable matches at any depth. Any other closes the innermost
        // loop: with one inner FOR the depth goes 1, 2, then 1 at the inner NEXT and 0 at the
        // wanted one.
        return walker.command() == cmdNEXT && (SymFindName(walker.arguments(), variable_name) || --depth == 0);
    };
    return Search(start, closes_loop).statement;
}

Text DoFindLoop(Text start)
{
    int depth = 1;
    const auto closes_loop = [&](const StatementWalker& walker) {
        depth += CountOpeners(walker, cmdDO);
        return walker.command() == cmdLOOP && --depth == 0;
    };
    return Search(start, closes_loop).statement;
}

Clause FindCaseClause(Text start)
{
    return Search(start, [nested = 0](const StatementWalker& walker) mutable {
        const int command = walker.command();
        nested += command == cmdSELECT_CASE;
        // An inner END SELECT finds 1 and lowers it to 0; the block's own finds 0 and matches.
        if (command == cmdEND_SELECT)
            return nested-- == 0;
        return nested == 0 && (command == cmdCASE || command == cmdCASE_ELSE);
    });
}

Clause FindIfClause(Text start)
{
    return Search(start, [nested = 0](const StatementWalker& walker) mutable {
        const int command = walker.command();
        // A single-line IF has no END IF, so counting it would make the search run past the right
        // one.
        nested += command == cmdIF && IsBlockIf(walker.statement());
        if (IsEndIf(command))
            return nested-- == 0;
        return nested == 0 && (command == cmdELSE || IsElseIf(command));
    });
}

void ForgetBlockEnds()
{
    known_answers = {};
}

} // namespace fw
