// IF on one line and as a block. A block keeps no record while a branch runs, so coming to ELSE or ELSEIF from above
// always means that the block is done.

#include <algorithm>

#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/call_values.h"
#include "firmware/interpreter/kept_expressions.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/keywords/handlers.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/program/block_search.h"
#include "firmware/interpreter/program/if_table.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/statements/variables/placed_assignment.h"
#include "firmware/system/profiler/profiler.h"

namespace fw {
namespace {

constexpr int kWhileCommand = GetCommandValue("While");
constexpr const char* kNoEndIf = "No matching ENDIF";

[[noreturn]] void RaiseBadCondition(Text rest)
{
    error(*FindThenOrElse(rest) == tokenTHEN ? "Expression syntax" : "IF without THEN");
}

Clause ClauseAfter(Text statement)
{
    const IfTableEntry* entry = IfTableLookup(statement);
    if (entry && entry->next_clause)
        return {entry->next_clause, entry->next_line};
    const Clause clause = FindIfClause(StatementEnd(statement));
    if (!clause.statement)
        error(kNoEndIf);
    return clause;
}

// Two integers compared as the comparison's operator compares them.
[[gnu::always_inline]] inline bool CompareIntegers(uint8_t comparison, int64_t a, int64_t b)
{
    switch (static_cast<Operator>(comparison)) {
    case Operator::NotEqual: return a != b;
    case Operator::GreaterOrEqual: return a >= b;
    case Operator::LessOrEqual: return a <= b;
    case Operator::Less: return a < b;
    case Operator::Greater: return a > b;
    default: return a == b;
    }
}

// The comparison of two placed operands of a form, the first at `item`, by the second's operator.
[[gnu::always_inline]] inline bool ComparePlaced(const kept_expressions::NamedForm& form, int item, uint8_t comparison,
                                                 VarSlot* const* locals)
{
    return CompareIntegers(comparison,
                           kept_expressions::PlacedOperand(form.steps[item], form.places[item], locals).i,
                           kept_expressions::PlacedOperand(form.steps[item + 1], form.places[item + 1], locals).i);
}

// A condition of two comparisons of integers joined by `join`, AND, OR or XOR, placed among the locals of the running
// level as kept_expressions::TakePlacedPair gives them: both compared as the kept form compares them, 1 or 0 each,
// and joined.
[[gnu::always_inline]] inline bool PairedHolds(const kept_expressions::NamedForm& pair, uint8_t join)
{
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    const bool first = ComparePlaced(pair, 0, pair.steps[1].token, locals);
    const bool second = ComparePlaced(pair, 2, pair.steps[3].token, locals);
    return join == TokenOf(Operator::And) ? first && second : join == TokenOf(Operator::Or) ? first || second
                                                                                              : first != second;
}

// Where a condition is looked at for such a pair at most this often: a condition of a loop at the top level, or one
// that is no such pair, is then read as before without a look.
constexpr uint8_t kMostPairLooks = 8;

// The pair of an ELSEIF's condition, kept for the condition's place, as a recursion's chain of ELSEIF tests it at every
// depth (a block IF keeps its own with the IF's entry).
struct PairedElseIf {
    kept_expressions::NamedForm pair;
    uint32_t frame; // the ready frame for whose levels the places are noted, or 0
    uint8_t join;   // the joining operator's token, or 0 where the condition is none such
    uint8_t looks;
};
constinit PositionCache<PairedElseIf, kLargerChip ? 128 : 32> paired_elseifs;

// At a level that the ready frame `frame` made, where the ELSEIF's condition at `condition` has just been read, looked
// at `looks` times before.
[[gnu::noinline]] void LookForPairedElseIf(Text condition, uint32_t frame, uint8_t looks)
{
    PairedElseIf noted{};
    noted.looks = static_cast<uint8_t>(looks + 1);
    noted.join = kept_expressions::TakePlacedPair(condition, frame, noted.pair);
    noted.frame = noted.join != 0 ? frame : 0;
    paired_elseifs.Keep(condition, noted);
}

// The condition of an ELSEIF at `p`, and the THEN behind it.
[[gnu::always_inline]] inline bool ReadElseIfCondition(Text p)
{
    const bool holds = EvaluatePrefix(p).IsTrue();
    if (*p != tokenTHEN)
        RaiseBadCondition(p);
    if (!AtStatementEnd(SkipSpaces(p + 1)))
        error("Unexpected text");
    return holds;
}

// The same inside a routine, where a level that a ready frame made may read it as a pair noted for its place: its THEN
// and its end were found where they stand when it was noted. A profile counts the lookups of the condition's
// variables, which a pair leaves out.
[[gnu::noinline]] bool ReadElseIfInRoutine(Text p)
{
    const LevelFrame* here = nullptr;
    const uint32_t frame = g_option_profiling ? 0 : SymFrameHere(here);
    if (frame == 0)
        return ReadElseIfCondition(p);
    const PairedElseIf* const paired = paired_elseifs.Find(p);
    if (paired && paired->join != 0 && paired->frame == frame)
        return PairedHolds(paired->pair, paired->join);
    const uint8_t looks = paired ? paired->looks : 0; // before the condition runs, as a FUNCTION may take the entry
    const bool holds = ReadElseIfCondition(p);
    if (looks < kMostPairLooks)
        LookForPairedElseIf(p, frame, looks);
    return holds;
}

// ELSEIF condition THEN
bool TestElseIf(const Clause& clause)
{
    if (clause.line)
        CurrentLinePtr = clause.line;
    const Text p = SkipSpaces(clause.statement + kCommandTokenSize);
    if (*p == 0)
        SyntaxError();
    return g_LocalIndex != 0 ? ReadElseIfInRoutine(p) : ReadElseIfCondition(p);
}

// Where a block goes on, kept for the place of the statement that leaves it: behind the ELSE or END IF that follows a
// block IF whose condition is false, and behind the END IF for an ELSE or ELSEIF that its branch above reaches. An
// ELSEIF whose condition decides is not kept.
constinit PositionCache<Text, kLargerChip ? 512 : 128, 2> block_exits;

// The clause that follows a block IF or ELSEIF, and where it ends, kept for the place of the one before it: where an
// ELSEIF decides, as in a chain whose conditions a recursion tests in turn, the IF and each ELSEIF whose condition is
// false find the next clause here instead of in the table of the program's IFs.
struct LaterClause {
    Clause clause;
    Text end;
};
constinit PositionCache<LaterClause, kLargerChip ? 512 : 128, 2> later_clauses;

LaterClause NextClause(Text statement)
{
    if (const LaterClause* const known = later_clauses.Find(statement))
        return *known;
    const Clause clause = ClauseAfter(statement);
    const LaterClause later{clause, StatementEnd(clause.statement)};
    later_clauses.Keep(statement, later);
    return later;
}

// Where the false condition of the block IF at `statement` leads: true where that is kept with the IF, as it is where
// no ELSEIF stands between.
[[gnu::noinline]] bool SearchLaterBranch(Text statement)
{
    const Text block_if = statement;
    for (;;) {
        const LaterClause later = NextClause(statement);
        const bool tested = statement != block_if;
        statement = later.clause.statement;
        nextstmt = later.end;
        if (!IsElseIf(commandtbl_at(statement))) {
            if (tested)
                return false;
            block_exits.Keep(block_if, nextstmt);
            return true;
        }
        if (TestElseIf(later.clause))
            return false;
    }
}

// The condition of the block IF at `statement` was false: true where where it leads is kept, as above.
[[gnu::always_inline]] inline bool ChooseLaterBranch(Text statement)
{
    if (const Text* known = block_exits.Find(statement)) {
        nextstmt = *known;
        return true;
    }
    return SearchLaterBranch(statement);
}

// The statement between THEN and ELSE needs an end of its own, so it runs from a copy, made once for its place where
// there is room, so that what its statement keeps for its places serves it as it serves one of the program.
constinit PositionCache<Text, kLargerChip ? 256 : 64, 2> branch_copies;

[[gnu::noinline]] void RunFromStackCopy(Text start, Text end)
{
    TokenBuffer copy;
    std::fill_n(std::copy(start, end, copy.begin()), 2, 0);
    DispatchStatement(copy.data());
}

// The kept copy of the branch from `start` to `end`, made where the store has room; else null, with `end` moved back
// over the spaces before the ELSE, for a copy on the stack.
[[gnu::always_inline]] inline Text BranchCopy(Text start, Text& end)
{
    if (const Text* const kept = branch_copies.Find(start))
        return *kept;
    const int command = commandtbl_at(start);
    if (command == cmdFOR || command == cmdDO || command == kWhileCommand)
        error("Invalid inside THEN ... ELSE");
    if (command == kNoCommand && !StartsName(*start))
        error("Invalid character");

    while (end[-1] == ' ')
        --end;
    const Text copy = InProgramMemory(start) || InLibrary(start) ? KeepCopy(start, end) : nullptr;
    if (copy)
        branch_copies.Keep(start, copy);
    return copy;
}

void RunCopy(Text copy)
{
    ++g_KeptCopies.running;
    DispatchStatement(copy);
    LeaveCopy();
}

[[gnu::noinline]] void execute_one_command(Text start, Text end)
{
    const Text copy = BranchCopy(start, end);
    if (!copy)
        return RunFromStackCopy(start, end);
    RunCopy(copy);
}

// What follows THEN or ELSE: a line number, or statements up to the end of the line.
void ContinueAt(Text p)
{
    if (!common::IsDigit(*p))
        nextstmt = p;
    else if (const Text line = NumberedTarget(p, NumberEnds::Prefix))
        nextstmt = line;
    else
        nextstmt = findline(EvaluatePrefix(p, kTypeInteger).i);
}

void SkipRestOfLine()
{
    while (nextstmt[1] != 0 && nextstmt[1] != kLineStart)
        nextstmt = StatementEnd(nextstmt + 1);
}

// The ELSE that belongs to the branch, or null. That of a nested IF is the nested one's.
Text SearchOwnElse(Text branch)
{
    if (commandtbl_at(branch) == cmdIF)
        return nullptr;
    const Text separator = FindThenOrElse(branch);
    if (*separator == 0)
        return nullptr;
    if (*separator != tokenELSE || AtStatementEnd(SkipSpaces(separator + 1)))
        SyntaxError();
    return separator;
}

// Kept for as many places as the IFs' own entries, two to a set: a long loop's single-line IFs with ELSE, met in one
// entry, found their ELSE again at every turn.
constinit PositionCache<Text, kLargerChip ? 256 : 64, 2> elses;

Text FindOwnElse(Text branch)
{
    if (const Text* known = elses.Find(branch))
        return *known;
    const Text separator = SearchOwnElse(branch);
    elses.Keep(branch, separator);
    return separator;
}

Text JumpAfterGoto(Text target)
{
    const Text line = NumberedTarget(target, NumberEnds::Prefix);
    return line ? line : findline(EvaluatePrefix(target, kTypeInteger).i);
}

// IF condition {THEN branch | GOTO target} [ELSE branch]; `p` is at the THEN or GOTO, `otherwise` at its ELSE.
[[gnu::always_inline]] inline void RunSingleLineIf(Text p, bool holds, Text otherwise)
{
    Text branch = SkipSpaces(p + 1);
    if (!holds)
        return otherwise ? ContinueAt(SkipSpaces(otherwise + 1)) : SkipRestOfLine();

    if (*p == tokenGOTO)
        nextstmt = StartsName(*branch) ? findlabel(branch) : JumpAfterGoto(branch);
    else if (otherwise && !common::IsDigit(*branch))
        execute_one_command(branch, otherwise);
    else
        ContinueAt(branch);
}

// What an IF works out for its place on its first run: its condition, where that is a short one of numbers and
// numeric scalars, which then runs without the evaluator's look for its kept form; where its THEN or GOTO stands; and
// for a block IF, where it goes on when the condition is false, once that is known.
// The length of a string scalar compared with a number: the comparison's token and the number in `other`, and the
// string's reference by its offset from the start of the condition's statement.
struct LengthCondition {
    kept_expressions::Step other;
    uint8_t reference;
};

// Aligned so that an entry of the cache, with its place and generation, takes 256 bytes, found by a shift.
struct alignas(32) KnownIf {
    kept_expressions::NamedForm condition; // of no steps where the evaluator reads it
    uint64_t found;                        // the level's generation for which the condition's variables were noted
    Text otherwise;                        // a block's, or null; a single line's ELSE, or null, once `else_found`
    Text then_copy;                        // a single line's kept copy of the branch before its ELSE, or null
    uint8_t then;                          // the offset of the THEN or GOTO
    bool single_line;
    bool else_found;
    uint8_t notes; // times that the condition's variables were noted, or found at a level that keeps nothing
    // The ready frame (ReadyFrame::serial) for whose levels the condition's places are noted; 0 before, and once a
    // variable of it was none of a frame's locals (the condition's `placeless`).
    uint32_t frame;
    Text else_end; // once `else_found`, the end of a statement after the ELSE, as ContinueAt goes on to; else null
    // A condition that the evaluator reads, of one element and one operator and a number or a numeric scalar, where
    // its kept form was found for the level's generation `element_found` (kept_expressions::TakeElementAndOperand):
    // the element resolved, the count of its subscripts (0 where there is none such), and the second operand's step.
    uint8_t element_dimensions;
    uint8_t element_default; // DefaultType then
    // A condition that the evaluator reads, of two comparisons of integers joined by AND, OR or XOR, whose kept form
    // has its places noted for the frame `frame` (kept_expressions::TakePlacedPair): the joining operator's token, with
    // the four operands in the steps and places of `condition`, which has no steps of its own then; else 0.
    uint8_t paired;
    uint8_t pair_looks; // times that the kept form was looked at for such a pair
    // A condition that the evaluator reads, of calls alone, two calls and an operator, or either with an operator and
    // a number or a numeric scalar behind (`ev%(i% MOD 40)`, `f%(x%) > 3`), ending at the THEN or GOTO: it is noted in
    // `lone` once the evaluator has read it so, and made without the evaluator from then on. `lone_looked` once the
    // condition has been looked at for it.
    bool lone_condition;
    bool lone_looked;
    // A condition that the evaluator reads, of the length of a string scalar compared with a number, ending at the
    // THEN or GOTO (`LEN(trail$) < 40`): noted in `length` once `length_condition`, and its variable found as the
    // evaluator finds it at every run. `length_looked` once the condition has been looked at for it. It is none of the
    // other conditions that the evaluator reads, which leave `element` and `lone` alone for it.
    bool length_condition;
    bool length_looked;
    uint64_t element_found;
    union {
        ResolvedElement element;
        LoneValue lone;
        LengthCondition length;
    };
    kept_expressions::Step element_other;
    // A single line's assignments before and after its ELSE, where LET keeps their targets for a recursion's levels
    // (PlacedTargetAt): run straight from those, without their dispatch. Null while not found; `*_looks` count the
    // looks for them, each made as its branch is about to run. The assignment after the ELSE starts `else_statement`
    // bytes behind it, and each one's arguments `*_arguments` bytes behind its start.
    KnownTarget* then_target;
    KnownTarget* else_target;
    uint8_t then_arguments;
    uint8_t else_statement;
    uint8_t else_arguments;
    uint8_t then_looks;
    uint8_t else_looks;
};
static_assert(sizeof(LoneValue) <= sizeof(ResolvedElement) && sizeof(LengthCondition) <= sizeof(ResolvedElement));
static_assert(sizeof(KnownIf) <= 224);
constinit PositionCache<KnownIf, kLargerChip ? 512 : 64, 2> known_ifs;

void KeepIf(Text statement, Text condition, Text then, bool single_line)
{
    KnownIf known{.condition = kept_expressions::TakeNamedForm(condition),
                  .found = 0,
                  .otherwise = nullptr,
                  .then_copy = nullptr,
                  .then = static_cast<uint8_t>(then - condition),
                  .single_line = single_line,
                  .else_found = false,
                  .notes = 0,
                  .frame = 0,
                  .else_end = nullptr,
                  .lone_condition = false,
                  .lone_looked = false,
                  .length_condition = false,
                  .length_looked = false,
                  .then_target = nullptr,
                  .else_target = nullptr,
                  .then_arguments = 0,
                  .else_statement = 0,
                  .else_arguments = 0,
                  .then_looks = 0,
                  .else_looks = 0};
    if (then - condition != known.condition.end)
        known.condition.count = 0;
    known_ifs.Keep(statement, known);
}

// The condition of the block IF at `statement` was false, and where that leads is not kept with the IF yet.
[[gnu::noinline]] void LeaveBlockIf(Text statement)
{
    if (!ChooseLaterBranch(statement))
        return;
    // An ELSEIF's condition may have called a FUNCTION whose IFs took the entry.
    const Text* const exit = block_exits.Find(statement);
    if (KnownIf* const again = exit ? known_ifs.Find(statement) : nullptr)
        again->otherwise = *exit;
}

// A block IF whose condition holds goes on with the statement after it; else where its false condition leads, kept
// with the IF (`otherwise`) or found.
[[gnu::always_inline]] inline void GoOnInBlockIf(Text statement, bool holds, Text otherwise)
{
    if (holds)
        return;
    if (otherwise)
        nextstmt = otherwise;
    else
        LeaveBlockIf(statement);
}

// The branch of a known IF runs from its copy, kept with the IF before it runs, as the statement may take the entry.
[[gnu::noinline]] void KeepBranchCopy(KnownIf& known, Text branch, Text end)
{
    const Text copy = BranchCopy(branch, end);
    if (!copy)
        return RunFromStackCopy(branch, end);
    known.then_copy = copy;
    RunCopy(copy);
}

// A single-line IF whose condition ran from its entry, which nothing can have taken meanwhile: its ELSE and the copy
// of the branch before it are kept there too, instead of being looked up by their own places.
// The end of the statement that follows the ELSE at `otherwise`, where ContinueAt goes on to one; else null.
Text EndAfterElse(Text otherwise)
{
    const Text branch = otherwise ? SkipSpaces(otherwise + 1) : nullptr;
    return branch && !common::IsDigit(*branch) ? StatementEnd(branch) : nullptr;
}

// Where each of a single line's branches is looked at for an assignment that runs from its target at most this often:
// a branch that is none, or one run only at levels that LET keeps no such target for, is dispatched from then on.
constexpr uint8_t kMostBranchLooks = 8;

// An assignment's arguments behind its command at `statement`, where its command is LET and they lie within a byte of
// it; else null.
Text AssignmentArguments(Text statement)
{
    if (commandtbl_at(statement) != cmdLET || !SymAwareCommand(cmdLET))
        return nullptr;
    const Text arguments = SkipSpaces(statement + kCommandTokenSize);
    return arguments - statement <= UINT8_MAX ? arguments : nullptr;
}

// Looks for the target of a known single line's assignment before its ELSE, which runs from its copy next.
[[gnu::noinline]] void LookForThenTarget(KnownIf& known)
{
    ++known.then_looks;
    if (const Text arguments = AssignmentArguments(known.then_copy)) {
        known.then_target = PlacedTargetAt(arguments);
        known.then_arguments = static_cast<uint8_t>(arguments - known.then_copy);
    }
}

// The same for the one after its ELSE, which runs where it stands next.
[[gnu::noinline]] void LookForElseTarget(KnownIf& known)
{
    ++known.else_looks;
    const Text statement = SkipSpaces(known.otherwise + 1);
    const Text arguments = AssignmentArguments(statement);
    if (arguments && statement - known.otherwise <= UINT8_MAX) {
        known.else_target = PlacedTargetAt(arguments);
        known.else_statement = static_cast<uint8_t>(statement - known.otherwise);
        known.else_arguments = static_cast<uint8_t>(arguments - statement);
    }
}

// The assignment at `statement`, its arguments at `arguments`, run as DispatchStatement runs it, from its target where
// LET takes that way at the running level; `level_frame` is as LetFromPlacedTarget's.
[[gnu::always_inline]] inline void RunBranchAssignment(KnownTarget& target, Text statement, Text arguments,
                                                       uint32_t level_frame)
{
    cmdtoken = cmdLET;
    CountCommand(cmdLET);
    CmdTokenPtr = statement;
    cmdline = arguments;
    LetFromPlacedTarget(target, level_frame);
}

// The same for the branch before the ELSE, from its copy.
[[gnu::noinline]] void RunCopiedAssignment(KnownTarget& target, Text copy, Text arguments, uint32_t level_frame)
{
    ++g_KeptCopies.running;
    RunBranchAssignment(target, copy, arguments, level_frame);
    LeaveCopy();
}

// The statement after the ELSE of a false condition, run where it stands as the statement loop runs it, with the
// loop's step between the two left out, as it is for the branch before the ELSE. Where ON ERROR SKIP counts the
// statements, the branch is a statement of its own, and so is it where the compiled stream may run it.
[[gnu::always_inline]] inline bool RunAfterElse(KnownIf& known, uint32_t level_frame)
{
    if (!known.else_end || OptionErrorSkip != kOnErrorAbort)
        return false;
    if constexpr (kEdition.has_compiler) {
        if (RBLive)
            return false;
    }
    nextstmt = known.else_end;
    if (!known.else_target && known.else_looks < kMostBranchLooks) [[unlikely]]
        LookForElseTarget(known);
    if (known.else_target) {
        const Text statement = known.otherwise + known.else_statement;
        RunBranchAssignment(*known.else_target, statement, statement + known.else_arguments, level_frame);
    } else {
        DispatchStatement(SkipSpaces(known.otherwise + 1));
    }
    return true;
}

// `level_frame`, where not 0, is the ready frame that the caller has seen made the running level's locals, as
// LetFromPlacedTarget takes it, with nothing run since but the condition read from their places.
[[gnu::always_inline]] inline void RunKnownSingleLineIf(KnownIf& known, Text p, bool holds, uint32_t level_frame = 0)
{
    if (!known.else_found) [[unlikely]] {
        known.otherwise = SearchOwnElse(SkipSpaces(p + 1));
        known.else_end = EndAfterElse(known.otherwise);
        known.else_found = true;
    }
    if (holds && known.then_copy) { // kept only for a branch of statements before an ELSE
        if (!known.then_target && known.then_looks < kMostBranchLooks) [[unlikely]]
            LookForThenTarget(known);
        if (known.then_target)
            return RunCopiedAssignment(*known.then_target, known.then_copy, known.then_copy + known.then_arguments,
                                       level_frame);
        return RunCopy(known.then_copy);
    }
    const Text otherwise = known.otherwise;
    if (!holds && RunAfterElse(known, level_frame))
        return;
    if (!holds || *p == tokenGOTO || !otherwise)
        return RunSingleLineIf(p, holds, otherwise);
    const Text branch = SkipSpaces(p + 1);
    if (common::IsDigit(*branch))
        return ContinueAt(branch);
    if (!known.then_copy) [[unlikely]]
        return KeepBranchCopy(known, branch, otherwise);
    RunCopy(known.then_copy);
}

// Where a condition's variables are noted again at most this often, or found at a level that keeps nothing: an IF in
// a subroutine reached from two depths in turn, or in a recursion, reads them by their names from then on.
constexpr uint8_t kMostNotes = 4;

[[gnu::noinline]] void NoteCondition(KnownIf& known)
{
    ++known.notes;
    known.condition.resolved = false;
    known.found = KeptAtThisLevel() ? BindingGeneration() : 0;
    if (known.found != 0)
        kept_expressions::ResolveNamedForm(cmdline, known.condition);
}

// At a level that the routine's ready frame `frame` made, its locals from slot `first` on, where the condition has just
// been read by name: where its variables lie among the level's locals, for the next levels that the same frame makes;
// where one is none of them, as a global is, the condition is read by name from then on, without a look at the frame.
[[gnu::noinline]] void NoteConditionPlaces(KnownIf& known, uint32_t frame, int first)
{
    known.frame = kept_expressions::NoteFormPlaces(known.condition, first) ? frame : 0;
}

// The condition of a known IF whose condition is a short form: at a level that a routine's ready frame made, as every
// depth of a recursion is, read from the places among its locals noted at such a level before; else where its
// variables were noted for the level's generation while that stands; else by their names.
[[gnu::always_inline]] inline Value KnownCondition(KnownIf& known)
{
    kept_expressions::NamedForm& form = known.condition;
    if (SymLevelMadeBy(known.frame))
        return kept_expressions::RunPlacedForm(form, g_slotrec.data() + SymLevelFrames[g_LocalIndex].first);
    if (form.resolved && KeptAtThisLevel() && known.found == BindingGeneration() && form.named_default == DefaultType)
        return kept_expressions::RunResolvedForm(form);
    const Value condition = kept_expressions::RunNamedForm(cmdline, form);
    if (condition.type == 0)
        return condition;
    const LevelFrame* here = nullptr;
    const uint32_t frame = form.placeless ? 0 : SymFrameHere(here);
    if (frame != 0 && known.frame != frame) [[unlikely]]
        NoteConditionPlaces(known, frame, here->first);
    else if (known.notes < kMostNotes) [[unlikely]]
        NoteCondition(known);
    return condition;
}

// Where a known IF whose condition is a short form reads it without running anything else first: the places among the
// locals of a level that the frame it noted made, or its variables found for the running level's generation.
enum class ReadyCondition { kPlaced, kResolved };

// Such an IF, from its entry: its condition read so, and where it goes on.
template <ReadyCondition kWay>
[[gnu::noinline]] void RunReadyIf(Text statement, KnownIf& known)
{
    bool holds;
    if constexpr (kWay == ReadyCondition::kPlaced)
        holds = kept_expressions::RunPlacedForm(known.condition, g_slotrec.data() + SymLevelFrames[g_LocalIndex].first)
                    .IsTrue();
    else if (known.condition.integers)
        holds = kept_expressions::RunWholeIntegerBits(known.condition) != 0;
    else
        holds = kept_expressions::RunResolvedForm(known.condition).IsTrue();
    if (!known.single_line)
        return GoOnInBlockIf(statement, holds, known.otherwise);
    RunKnownSingleLineIf(known, cmdline + known.then, holds,
                         kWay == ReadyCondition::kPlaced ? known.frame : 0);
}

// The rest of a single line whose condition RunComparedLine has read, as RunReadyIf's goes on, out of its way.
[[gnu::noinline]] void RunKnownLine(KnownIf& known, bool holds)
{
    RunKnownSingleLineIf(known, cmdline + known.then, holds, known.frame);
}

// The assignment after the ELSE, run from its target with the statement loop's step between the two left out, as
// RunAfterElse runs it.
[[gnu::noinline]] void RunElseAssignment(KnownIf& known)
{
    // Counted first, so that no more than the entry lives across the profile's count.
    cmdtoken = cmdLET;
    CountCommand(cmdLET);
    nextstmt = known.else_end;
    const Text statement = known.otherwise + known.else_statement;
    CmdTokenPtr = statement;
    cmdline = statement + known.else_arguments;
    LetFromPlacedTarget(*known.else_target, known.frame);
}

// A single line whose condition is placed as a comparison of two integers, as a recursion's test of its depth often
// is: read as RunComparedIf reads it, and where the branch that it chooses is an assignment that runs from its target,
// before the ELSE from its copy or after it where it may run where it stands (RunAfterElse), that runs straight from
// here; else the single line goes on as RunReadyIf's goes on.
[[gnu::noinline]] void RunComparedLine(KnownIf& known)
{
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    const bool holds = ComparePlaced(known.condition, 0, known.condition.placed_comparison, locals);
    if (known.else_found) [[likely]] {
        if (holds) {
            if (known.then_target && known.then_copy)
                return RunCopiedAssignment(*known.then_target, known.then_copy,
                                           known.then_copy + known.then_arguments, known.frame);
        } else if (known.else_target && known.else_end && OptionErrorSkip == kOnErrorAbort) {
            if constexpr (kEdition.has_compiler) {
                if (RBLive)
                    return RunKnownLine(known, holds);
            }
            return RunElseAssignment(known);
        }
    }
    RunKnownLine(known, holds);
}

// A block IF whose condition is placed as a comparison of two integers, as a recursion's test of its depth is: the two
// read from their places and compared as the operator compares them, and where it goes on.
[[gnu::noinline]] void RunComparedIf(Text statement, const KnownIf& known)
{
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    const bool holds = ComparePlaced(known.condition, 0, known.condition.placed_comparison, locals);
    GoOnInBlockIf(statement, holds, known.otherwise);
}

// The branch of a single-line IF whose condition RunPairedIf has read, out of its way, which then saves no registers.
[[gnu::noinline]] void RunPairedSingleLineIf(KnownIf& known, bool holds)
{
    RunKnownSingleLineIf(known, cmdline + known.then, holds);
}

// An IF whose condition is two comparisons of integers joined by AND, OR or XOR, placed among the locals of a level
// that the frame it noted made, and where it goes on.
[[gnu::noinline]] void RunPairedIf(Text statement, KnownIf& known)
{
    const bool holds = PairedHolds(known.condition, known.paired);
    if (known.single_line) [[unlikely]]
        return RunPairedSingleLineIf(known, holds);
    GoOnInBlockIf(statement, holds, known.otherwise);
}

// Where the condition of an IF that the evaluator reads has just run: whether its kept form is a pair of comparisons
// placed among the locals of a level that a routine's ready frame made, for the next levels that the frame makes.
[[gnu::noinline]] void LookForPairedCondition(KnownIf& known)
{
    ++known.pair_looks;
    const LevelFrame* here = nullptr;
    const uint32_t frame = SymFrameHere(here);
    known.paired = kept_expressions::TakePlacedPair(cmdline, frame, known.condition);
    known.frame = known.paired != 0 ? frame : 0;
}

// Such an IF whose condition is one resolved element and a number or a scalar, from its entry: the condition worked
// out as its kept form works it out, and where the IF goes on.
[[gnu::noinline]] void RunElementIf(Text statement, KnownIf& known)
{
    g_ExprStructType = -1;
    const Value element = LoadValue(ResolvedElementAt(known.element, known.element_dimensions),
                                    known.element.array->ValueType());
    const kept_expressions::Step& other = known.element_other;
    const bool holds = ApplyOperator(static_cast<Operator>(other.token), element, other.Operand()).IsTrue();
    if (!known.single_line)
        return GoOnInBlockIf(statement, holds, known.otherwise);
    RunKnownSingleLineIf(known, cmdline + known.then, holds);
}

// Notes in the entry of an IF whose condition the evaluator has just read where it is one element and a number or a
// scalar, found for the running level's generation.
[[gnu::noinline]] void NoteElementCondition(KnownIf& known)
{
    const uint64_t generation = KeptAtThisLevel() ? BindingGeneration() : 0;
    known.element_dimensions =
        generation == 0 ? 0
                        : static_cast<uint8_t>(kept_expressions::TakeElementAndOperand(cmdline, known.element,
                                                                                       known.element_other));
    known.element_found = generation;
    known.element_default = static_cast<uint8_t>(DefaultType);
}

// Where the condition of the IF whose entry is `known`, which the evaluator reads, has just been read up to `p`: whether
// it is a value of calls, noted in the entry. The calls that it made may have taken the entry; the caller has seen that
// they did not.
[[gnu::noinline]] void LookForLoneCondition(KnownIf& known, Text p)
{
    known.lone_looked = true;
    const Text start = SkipSpaces(cmdline);
    if (p != cmdline + known.then || p - start > UINT8_MAX)
        return;
    const LoneValue lone = NoteLoneValue(start, p, nullptr);
    if (lone.count == 0)
        return;
    known.element_dimensions = 0;
    known.lone = lone;
    known.lone_condition = true;
}

// An IF whose condition is such a value of calls, and where it goes on. What the entry holds is read before the first
// call, which may take it.
[[gnu::noinline]] void RunLoneIf(Text statement, const KnownIf& known)
{
    const Text otherwise = known.otherwise;
    const bool single_line = known.single_line;
    const Text p = cmdline + known.then;
    const bool holds = LoneValueOf(known.lone, SkipSpaces(cmdline)).IsTrue();
    if (!single_line)
        return GoOnInBlockIf(statement, holds, otherwise);
    RunSingleLineIf(p, holds, FindOwnElse(SkipSpaces(p + 1)));
}

constexpr uint8_t kTokenLen = GetTokenValue("Len(");

// Where the condition of the IF whose entry is `known`, which the evaluator reads, has just been read up to `p`: whether
// it is the length of a string scalar compared with a number, noted in the entry.
[[gnu::noinline]] void LookForLengthCondition(KnownIf& known, Text p)
{
    known.length_looked = true;
    Text q = SkipSpaces(cmdline);
    if (p != cmdline + known.then || *q != kTokenLen)
        return;
    q = SkipSpaces(q + 1);
    const Text reference = q;
    if (!IsSymbolReference(*q) || SuffixType(q[SymbolReferenceSize(*q)]) != kTypeString)
        return;
    const VarSlot* const slot = KnownVariable(q);
    if (!slot || slot->IsArray() || !(slot->type & kTypeString) || *(q = SkipSpaces(q)) != ')')
        return;
    q = SkipSpaces(q + 1);
    const uint8_t token = *q;
    if (token < TokenOf(Operator::NotEqual) || token > TokenOf(Operator::Equal))
        return;
    q = SkipSpaces(q + 1);
    if (!common::IsDigit(*q))
        return;
    const Value number = getvalue(q); // numbers cannot fail to read
    if (SkipSpaces(q) != p)
        return;
    known.length = {.other = {.number = number.i,
                              .token = token,
                              .type = static_cast<uint8_t>(number.type),
                              .offset = kept_expressions::kNumber,
                              .canon = -1},
                    .reference = static_cast<uint8_t>(reference - cmdline)};
    known.length_condition = true;
}

void RunIf(Text statement, KnownIf* known);

// An IF whose condition is such a length, and where it goes on; where its name is not a string scalar that the binding
// cache knows, the evaluator reads the condition.
[[gnu::noinline]] void RunLengthIf(Text statement, KnownIf& known)
{
    Text reference = cmdline + known.length.reference;
    const VarSlot* const slot = KnownVariable(reference);
    if (!slot || slot->IsArray() || !(slot->type & kTypeString)) [[unlikely]]
        return RunIf(statement, &known);
    const int64_t length = *static_cast<const uint8_t*>(const_cast<VarSlot*>(slot)->Data());
    const kept_expressions::Step& other = known.length.other;
    const bool holds =
        ApplyOperator(static_cast<Operator>(other.token), Value::Integer(length), other.Operand()).IsTrue();
    if (!known.single_line)
        return GoOnInBlockIf(statement, holds, known.otherwise);
    RunKnownSingleLineIf(known, cmdline + known.then, holds);
}

// The rest of cmd_if, for the IF at `statement` whose entry, or null, is `known`.
[[gnu::noinline]] void RunIf(Text statement, KnownIf* known)
{
    const Value condition = known && known->condition.count != 0 ? KnownCondition(*known) : Value{};
    if (condition.type != 0) [[likely]] {
        const bool holds = condition.IsTrue();
        if (!known->single_line)
            return GoOnInBlockIf(statement, holds, known->otherwise);
        return RunKnownSingleLineIf(*known, cmdline + known->then, holds);
    }
    // A FUNCTION in the condition may take the entry. Where it is kept, the THEN or GOTO was found where the
    // evaluator leaves `p`.
    const Text otherwise = known ? known->otherwise : nullptr;
    bool single_line = known && known->single_line;
    Text p = cmdline;
    const bool holds = EvaluatePrefix(p).IsTrue();
    // A FUNCTION that the condition called may have taken the entry for another IF.
    if (known && known->condition.count == 0 && known->element_found != BindingGeneration() &&
        !known->length_condition && known->notes < kMostNotes && known_ifs.Find(statement) == known) {
        ++known->notes;
        NoteElementCondition(*known);
    }
    if (known && known->condition.count == 0 && known->pair_looks < kMostPairLooks &&
        known_ifs.Find(statement) == known) [[unlikely]]
        LookForPairedCondition(*known);
    if (known && known->condition.count == 0 && !known->length_looked && known->paired == 0 &&
        known->element_dimensions == 0 && !known->lone_condition && known_ifs.Find(statement) == known) [[unlikely]]
        LookForLengthCondition(*known, p);
    if (known && known->condition.count == 0 && !known->lone_looked && known->paired == 0 &&
        !known->length_condition &&
        known->element_dimensions == 0 && known_ifs.Find(statement) == known) [[unlikely]]
        LookForLoneCondition(*known, p);
    if (!known) {
        if (*p != tokenTHEN && *p != tokenGOTO)
            RaiseBadCondition(p);
        single_line = *p == tokenGOTO || !AtStatementEnd(SkipSpaces(p + 1));
        if (!g_option_profiling && p - cmdline <= UINT8_MAX)
            KeepIf(statement, cmdline, p, single_line);
    }
    if (!single_line)
        return GoOnInBlockIf(statement, holds, otherwise);
    RunSingleLineIf(p, holds, FindOwnElse(SkipSpaces(p + 1)));
}

} // namespace

// An IF whose condition is read from its entry in one of the ready ways is told here, where nothing is kept in
// registers, and goes its own short way; KnownCondition tries the same ways in the same order.
void cmd_if()
{
    const Text statement = CmdTokenPtr;
    KnownIf* const known = g_option_profiling ? nullptr : known_ifs.Find(statement);
    if (known && known->condition.count != 0) {
        const kept_expressions::NamedForm& form = known->condition;
        if (SymLevelMadeBy(known->frame)) {
            if (form.placed_comparison != 0)
                return known->single_line ? RunComparedLine(*known) : RunComparedIf(statement, *known);
            return RunReadyIf<ReadyCondition::kPlaced>(statement, *known);
        }
        if (form.resolved && KeptAtThisLevel() && known->found == BindingGeneration() &&
            form.named_default == DefaultType)
            return RunReadyIf<ReadyCondition::kResolved>(statement, *known);
    } else if (known && known->element_dimensions != 0 && KeptAtThisLevel() &&
               known->element_found == BindingGeneration() && known->element_default == DefaultType) {
        return RunElementIf(statement, *known);
    } else if (known && (known->lone_condition || known->length_condition)) {
        if (known->length_condition)
            return RunLengthIf(statement, *known);
        return RunLoneIf(statement, *known);
    }
    if (known && known->paired != 0 && SymLevelMadeBy(known->frame))
        return RunPairedIf(statement, *known);
    RunIf(statement, known);
}

namespace {

// Where the block of the ELSE or ELSEIF at CmdTokenPtr ends, found from its END IF and kept for it. Out of cmd_else's
// way, so that the ELSE whose end is kept saves no registers for it.
[[gnu::noinline]] void FindBlockExit()
{
    const IfTableEntry* entry = IfTableLookup(CmdTokenPtr);
    Text statement = entry && entry->end_if ? entry->end_if : CmdTokenPtr;
    while (!IsEndIf(commandtbl_at(statement)))
        statement = ClauseAfter(statement).statement;
    nextstmt = StatementEnd(statement);
    block_exits.Keep(CmdTokenPtr, nextstmt);
}

} // namespace

// ELSE and ELSEIF, at the end of the branch above them
void cmd_else()
{
    if (cmdtoken == cmdELSE && *cmdline) [[unlikely]]
        checkend(cmdline);
    if (const Text* known = block_exits.Find(CmdTokenPtr)) [[likely]] {
        nextstmt = *known;
        return;
    }
    FindBlockExit();
}

} // namespace fw
