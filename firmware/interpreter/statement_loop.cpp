#include "firmware/interpreter/statement_loop.h"

#include <array>
#include <type_traits>

#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/calls/routine_layout.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/keywords/handlers.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/statement_steps.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/sim/sdk/flash.h"

namespace fw {

constinit Text cmdline = kEmptyText;
constinit Text nextstmt = kEmptyText;
constinit Text CurrentLinePtr = nullptr;
constinit Text CmdTokenPtr = nullptr;
constinit int cmdtoken = 0;
constinit int ExecDepth = 0;
constinit bool OptionNoCheck = false;
constinit bool AbortEnd = false;
constinit Text TraceBuff[kTraceLines] = {};
constinit int TraceBuffIndex = 0;
constinit bool TraceOn = false;

namespace {

// The SUB that a statement which names no command calls, found once for its place and kept until the program
// changes: no run of the same program can change what a name calls.
constinit PositionCache<int16_t, kLargerChip ? 256 : 64> called_subs;

[[gnu::noinline]] int FindCalledSub(Text statement)
{
    if (*statement == '~') // a system value, such as KX.HRES
        StandardError(Err::UnknownCommand);
    if (!StartsName(*statement))
        error("Invalid character: @", *statement);
    const int index = FindSubFun(statement, false);
    if (index < 0)
        StandardError(Err::UnknownCommand);
    called_subs.Keep(statement, static_cast<int16_t>(index));
    return index;
}

void CallSub(Text statement)
{
    const int16_t* const kept = called_subs.Find(statement);
    const int index = kept ? *kept : FindCalledSub(statement);
    cmdline = statement;
    CountUserCommand(index);
    DefinedSub(statement, index);
}

// The statement's command, and where its arguments start; `arguments` is unused when it has no command.
struct Command {
    int row;
    Text arguments;
};

[[gnu::always_inline]] inline Command CommandOf(Text statement)
{
    const int row = commandtbl_at(statement);
    return {row, row == kNoCommand ? statement : SkipSpaces(statement + kCommandTokenSize)};
}

[[gnu::always_inline]] inline void Dispatch(Text statement, Command command)
{
    const int row = command.row;
    if (row == kNoCommand) {
        CallSub(statement);
        return;
    }
    cmdtoken = row;
    CountCommand(row);
    CmdTokenPtr = statement;
    cmdline = command.arguments;
    if (!SymAwareCommand(row))
        cmdline = SymExpandStatement(cmdline);
    command_handlers[row]();
}

[[gnu::always_inline]] inline void Dispatch(Text statement)
{
    Dispatch(statement, CommandOf(statement));
}

// Why a statement cannot be dispatched the plain way: it is empty, or a comment; it names no command, but may call a
// SUB; or its command's handler wants the references of its arguments spelled out.
constexpr uint8_t kEmptyStatement = 1;
constexpr uint8_t kNoCommandRow = 2;
constexpr uint8_t kSpelledArguments = 4;
// A routine body's statement that its loop may pass without the dispatch, which takes the unusual way so that the
// plain statements take one test, as the program's do.
constexpr uint8_t kPassable = 8;

// Where a statement went last, as the loop found it afterwards: what `nextstmt` was, and the entry of the place that
// it led to, so that a statement which goes where it went before finds the next place without working out its index.
struct StatementFollower {
    Text next_statement;
    const void* slot;
};

// The same for a statement of the program, with the place where it went the time before that, where that was
// elsewhere: a block IF, or a loop's end, that goes one way at some turns and another at others finds either.
struct ProgramFollower : StatementFollower {
    StatementFollower other;
};

// Where a statement of the program starts behind its line's header and indentation, where it ends and what command
// it holds, kept for the place at which the statement loop meets it.
struct StatementPlace {
    Text statement;
    Text end;
    Text arguments;
    int row;
    uint8_t unusual; // what keeps it from the plain way, tested with ON ERROR's state in one test
    ProgramFollower follower;
};
constinit PositionCache<StatementPlace, kLargerChip ? 1024 : 256> statement_places;

StatementPlace PlaceOf(Text statement)
{
    const Command command = CommandOf(statement);
    uint8_t unusual = AtStatementEnd(statement) ? kEmptyStatement : 0;
    if (command.row == kNoCommand)
        unusual |= kNoCommandRow;
    else if (!SymAwareCommand(command.row))
        unusual |= kSpelledArguments;
    return {statement, StatementEnd(statement), command.arguments, command.row, unusual, {}};
}

// A statement that takes the plain way: its command counted and its handler run on its arguments, to go on at `end`
// unless the handler sends it elsewhere.
[[gnu::always_inline]] inline void RunHandler(int row, Text statement, Text arguments, Text end)
{
    nextstmt = end;
    cmdtoken = row;
    CountCommand(row);
    CmdTokenPtr = statement;
    cmdline = arguments;
    command_handlers[row]();
}

[[gnu::always_inline]] inline void StartLine(Text line, Text statement)
{
    NoteLine(line);
    if (qln_dbg_on && InProgramMemory(line)) [[unlikely]]
        qln_line_hook(line, statement);
    if (TraceOn) [[unlikely]]
        TraceLine(line);
}

} // namespace

void InitBasic()
{
    DefaultType = kTypeFloat;
    StructTableForget();
    ClearProgram(true);
    SymInit();
}

void DispatchStatement(Text statement)
{
    Dispatch(statement);
}

void DispatchSkippingErrors(Text statement)
{
    if (!RunRecovering(Recovery::Skip, [statement] { Dispatch(statement); }))
        ClearTempMemory();
}

void AttendStatementFlags()
{
    if (g_TempMemoryIsChanged)
        ClearTempMemory();
    if (StatementChecks.flash_changed)
        host_flash_statement_ended();
    if (OptionNoCheck)
        return;
    if (RoutineChecksDue | KXAbort)
        CheckAbort();
    check_interrupt();
}

namespace {

// What the loop of a routine's body passes without dispatching the statement, as its handler would have done nothing
// else: a statement that does nothing and runs on (END IF), one that leaves its block for where it left it the last
// time (an ELSE or ELSEIF reached from the branch above it), and the function's end (END FUNCTION or EXIT FUNCTION
// with nothing behind them).
enum class Passing : uint8_t { kNo, kRunsOn, kLeavesBlock, kEndsFunction };

// The END FUNCTION that a passed statement leads to, noted in that statement's place once the loop has passed both one
// after the other, so that it is passed without being found again: where its place starts (a line's start or not) and
// the command that it counts. What a place holds stands for the program that it was kept for, as the place does.
struct PassedEnd {
    Text at;
    Text statement;
    int row; // 0 while the loop has not looked, kNoPassedEnd where something else stands there
    bool starts_line;
};
constexpr int kNoPassedEnd = -1;

// The statement to pass that stands at the end of a statement which the loop runs, noted in the place of that one once
// the loop has gone on from it there and has kept the other's place with its way out, and passed as the loop would pass
// it where it found its place; with the END FUNCTION behind it, where it is not one itself, in the first one's
// `passed_end`.
struct PassedNext {
    Text at;
    Text statement;
    Text exit;
    int row; // as PassedEnd's
    bool starts_line;
    bool ends_function;
};

// A statement's place, as StatementPlace, for the loop of a routine's body, with where a statement that it passes goes
// on: its end, behind its block once the handler has found it there, or the body's end; null while not known.
struct BodyPlace {
    Text statement;
    Text end;
    Text arguments;
    int row;
    uint8_t unusual;
    Passing passing;
    Text exit;
    StatementFollower follower;
    PassedEnd passed_end;
    PassedNext passed_next;
};
constinit PositionCache<BodyPlace, kLargerChip ? 256 : 64> body_places;

// Where the last call of each routine went first, by its number, so that the first statement of its body is found
// without working out its index; a number that another routine shares notes it for nothing.
constinit std::array<StatementFollower, 64> body_entries{};

BodyPlace BodyPlaceOf(Text statement)
{
    const StatementPlace place = PlaceOf(statement);
    BodyPlace body{place.statement, place.end, place.arguments, place.row, place.unusual, Passing::kNo, nullptr, {}, {},
                   {}};
    // With nothing kept every statement is dispatched, so that the runs with and without what is kept compare the
    // passing with the handlers.
    if (place.row == kNoCommand || g_KeptFactsOff)
        return body;
    const KeywordHandler handler = command_handlers[place.row];
    if (handler == cmd_null) {
        body.passing = Passing::kRunsOn;
        body.exit = place.end;
    } else if (handler == cmd_else) {
        body.passing = Passing::kLeavesBlock;
    } else if (handler == cmd_endfun && *place.arguments == 0) {
        body.passing = Passing::kEndsFunction;
        body.exit = kEmptyText;
    }
    if (body.passing != Passing::kNo && body.unusual == 0)
        body.unusual = kPassable;
    return body;
}

// Whether END FUNCTION ends the frame of a FUNCTION, as cmd_endfun requires.
bool InFunctionFrame()
{
    return gosubindex > 0 && !gosubstack[gosubindex - 1];
}

// Notes in the place of a statement just passed, whose way out is `exit`, the END FUNCTION that stands there, once the
// loop has kept that one's place; where something else stands there, notes that nothing is to be passed with it.
[[gnu::noinline]] void NotePassedEnd(BodyPlace& passed, Text exit)
{
    const Text at = exit + (*exit == 0);
    const BodyPlace* const end = body_places.Find(at);
    if (!end)
        return;
    if (end->passing == Passing::kEndsFunction && end->unusual == kPassable && end->row > 0)
        passed.passed_end = {at, end->statement, end->row, *at == kLineStart};
    else
        passed.passed_end.row = kNoPassedEnd;
}

// Notes in the place `ran`, which the cache still holds for `key` where it still stands for the statement just run,
// the statement to pass at that one's end `end`, where the loop has kept its place and knows its way out, and behind
// it the END FUNCTION that its own place notes; where a statement not to pass stands there, that there is none.
[[gnu::noinline]] void NotePassedNext(BodyPlace& ran, Text key, Text end)
{
    if (!body_places.Holds(&ran, key))
        return;
    const Text at = end + (*end == 0);
    const BodyPlace* const next = body_places.Find(at);
    if (!next)
        return;
    if (next->unusual != kPassable || next->row <= 0) {
        ran.passed_next.row = kNoPassedEnd;
        return;
    }
    const bool ends_function = next->passing == Passing::kEndsFunction;
    if (!next->exit || (!ends_function && next->passed_end.row == 0))
        return; // not known yet
    ran.passed_end = ends_function ? PassedEnd{.row = kNoPassedEnd} : next->passed_end;
    ran.passed_next = {at, next->statement, next->exit, next->row, *at == kLineStart, ends_function};
}

// Whether the loop may pass an END FUNCTION noted by the statement passed before it, as it would pass it where it
// found its place: ON ERROR is off, the frame is the FUNCTION's, and no compiled stream may take over there.
[[gnu::always_inline]] inline bool PassesEndHere()
{
    if constexpr (kEdition.has_compiler) {
        if (RBLive)
            return false;
    }
    return OptionErrorSkip == kOnErrorAbort && InFunctionFrame();
}

// Whether the loop may pass a statement noted by the statement run before it: ON ERROR is off, and no compiled stream
// may take over there.
[[gnu::always_inline]] inline bool PassesHere()
{
    if constexpr (kEdition.has_compiler) {
        if (RBLive)
            return false;
    }
    return OptionErrorSkip == kOnErrorAbort;
}

// Passes the END FUNCTION that `end` notes, as the loop would pass it where it found its place: true where the body
// has ended, false where an interrupt has come in at `nextstmt`.
[[gnu::always_inline]] inline bool PassNotedEnd(const PassedEnd& end)
{
    if (end.starts_line)
        StartLine(end.at, end.statement);
    CountCommand(end.row);
    nextstmt = kEmptyText;
    FinishStatement();
    return nextstmt == kEmptyText;
}

// The two kinds of statement loop: the program's, whose places are the program's statements, and a routine body's,
// whose places hold what the loop passes without a dispatch and whose first place is noted for the routine.
struct ProgramStatements {
    using Place = StatementPlace;
    using Follower = ProgramFollower;
    static constexpr bool kPasses = false;
    static constexpr auto& places = statement_places;
    static Place PlaceAt(Text statement) { return PlaceOf(statement); }
};

struct BodyStatements {
    using Place = BodyPlace;
    using Follower = StatementFollower;
    static constexpr bool kPasses = true;
    static constexpr auto& places = body_places;
    static Place PlaceAt(Text statement) { return BodyPlaceOf(statement); }
};

// Runs statements from `p` until the text's end, or, in a body, the routine's end. Each statement's place is found
// through the note that the statement before it left (`follower`, for the first statement the caller's), and once
// found is kept; a statement is dispatched, or passed where the place says that its handler would do nothing else.
template <typename Kind>
[[gnu::always_inline]] inline void RunStatements(Text p, typename Kind::Follower* follower)
{
    using Place = typename Kind::Place;
    using Follower = typename Kind::Follower;
    constexpr bool kTwoWays = std::is_same_v<Follower, ProgramFollower>;
    auto& places = Kind::places;
    const int callers_depth = ExecDepth++;
    // Where the last statement's place notes where it went; a place that is not kept notes it here, for nothing.
    Follower unkept{};
    for (;;) {
        if constexpr (kEdition.has_compiler) {
            if (RBLive && RBInImage(p))
                p = RunStream(p);
        }
        Place* known = nullptr;
        if (p == follower->next_statement) [[likely]] {
            const Text next = p + (*p == 0); // past a line's end; the program's or a body's end is kept by no place
            known = places.FindInSlot(follower->slot, next);
            if (known)
                p = next;
        } else if constexpr (kTwoWays) {
            if (p == follower->other.next_statement) {
                const Text next = p + (*p == 0);
                known = places.FindInSlot(follower->other.slot, next);
                if (known)
                    p = next;
            }
        }
        if (!known) {
            const Text next_statement = p;
            if (*p == 0 && *++p == 0) // the end of the program, or of a FUNCTION's body, which no cache holds
                break;
            if constexpr (kTwoWays) {
                if (!g_KeptFactsOff) // the second way is a fact of its own, off with the others
                    follower->other = *follower;
            }
            static_cast<StatementFollower&>(*follower) = {next_statement, places.SlotOf(p)};
            known = places.Find(p);
        }
        const bool starts_line = *p == kLineStart;
        [[maybe_unused]] const Text key = p;
        Place made;
        const Place* place = known;
        if (known) {
            follower = &known->follower;
        } else {
            if (!starts_line && AtProgramEnd(p))
                break;
            made = Kind::PlaceAt(SkipLineHeader(p));
            place = &made;
            places.Keep(p, made);
            known = places.Find(p);
            follower = known ? &known->follower : &unkept;
        }
        // The place is read before the handler runs, as a call that it makes may take the place's entry.
        const Text statement = place->statement;
        if (starts_line)
            StartLine(p, statement);
        p = place->end;
        const int row = place->row;
        if ((place->unusual | OptionErrorSkip) == 0) [[likely]] { // OptionErrorSkip is kOnErrorAbort
            RunHandler(row, statement, place->arguments, p);
            if constexpr (Kind::kPasses) {
                FinishStatement();
                if (nextstmt == p && known) [[likely]] { // gone on to the statement behind it
                    // The handler may have taken the place's entry for another statement: what it notes counts only
                    // where the cache still holds it for this one.
                    const int next_row = known->passed_next.row;
                    if (next_row > 0 && places.Holds(known, key)) {
                        const PassedNext next = known->passed_next;
                        if (PassesHere() && (!next.ends_function || InFunctionFrame())) {
                            if (next.starts_line)
                                StartLine(next.at, next.statement);
                            CountCommand(next.row);
                            nextstmt = next.exit;
                            FinishStatement();
                            p = nextstmt;
                            if (p == kEmptyText)
                                break;
                            const PassedEnd passed_end = known->passed_end;
                            if (p == next.exit && passed_end.row > 0 && PassesEndHere()) {
                                if (PassNotedEnd(passed_end))
                                    break;
                                p = nextstmt;
                            }
                            continue;
                        }
                    } else if (next_row == 0) [[unlikely]] {
                        NotePassedNext(*known, key, p);
                    }
                }
                p = nextstmt;
                continue;
            }
        } else {
            if constexpr (Kind::kPasses) {
                if (((place->unusual ^ kPassable) | OptionErrorSkip) == 0) { // a place to pass, with ON ERROR off
                    const Passing passing = place->passing;
                    if (const Text exit = place->exit;
                        exit && (passing != Passing::kEndsFunction || InFunctionFrame())) {
                        CountCommand(row);
                        nextstmt = exit;
                        FinishStatement();
                        p = nextstmt;
                        if (p == kEmptyText) // the function's end, unless an interrupt has come in
                            break;
                        // What the place notes is read only now: nothing between statements runs one, or takes
                        // a place's entry.
                        const PassedEnd passed_end = place->passed_end;
                        if (p == exit && passed_end.row > 0 && PassesEndHere()) {
                            if (PassNotedEnd(passed_end))
                                break;
                            p = nextstmt;
                            continue;
                        }
                        if (passed_end.row == 0 && known) [[unlikely]]
                            NotePassedEnd(*known, exit);
                        continue;
                    }
                    RunHandler(row, statement, place->arguments, p);
                    if (passing == Passing::kLeavesBlock && known)
                        known->exit = nextstmt; // the block's end, where the branch above it goes on every time
                    FinishStatement();
                    p = nextstmt;
                    continue;
                }
            }
            if (place->unusual & kEmptyStatement)
                continue;
            nextstmt = p;
            if (OptionErrorSkip == kOnErrorAbort)
                Dispatch(statement, {row, place->arguments});
            else
                DispatchSkippingErrors(statement);
        }
        FinishStatement();
        p = nextstmt;
    }
    ExecDepth = callers_depth;
}

// A body of one plain statement with its END FUNCTION behind it, as a one-line IF of a recursion is: what the loop
// reads from the two places to run the one and pass the other, copied once the loop has noted the pass, so that a call
// runs the two without finding either place. Noted by the routine's number for the body that starts at `body`, in the
// program's generation `generation`, as what it copies is the program's text; a number that another routine shares
// notes it for nothing. A body that is not known yet is looked at, as `looked` in the generation `looked_generation`,
// at the start of its calls, until its first place knows what stands behind it, at most kMostLoneLooks times.
struct alignas(128) LoneBody {
    Text body;
    uint32_t generation;
    bool starts_line; // the statement's place starts a line
    uint8_t looks;
    int row;
    Text at; // the statement's place
    Text statement;
    Text end;
    Text arguments;
    Text looked;
    uint32_t looked_generation;
    PassedNext end_function;
    StatementFollower follower; // where the statement went, where the loop goes on from it
};
constinit std::array<LoneBody, kLargerChip ? 64 : 16> lone_bodies{};
// A recursion looks at every depth before its first call has passed anything.
constexpr uint8_t kMostLoneLooks = UINT8_MAX;

// At the start of a call of the body at `p`, whose first place the calls before found through `entry`: whether it is a
// body of one statement whose END FUNCTION the loop passes behind it, noted in `kind` once its place knows what stands
// there. With nothing kept no place notes a pass, and every body is run by the loop.
[[gnu::noinline]] void LookForLoneBody(LoneBody& lone, const StatementFollower& entry, Text p, uint8_t& kind)
{
    if (g_KeptFactsOff) {
        kind = kBodyLooped;
        return;
    }
    if (lone.looked != p || lone.looked_generation != g_ProgramGeneration) {
        lone.looked = p;
        lone.looked_generation = g_ProgramGeneration;
        lone.looks = 0;
    }
    const Text at = p + (*p == 0);
    const BodyPlace* const place = entry.next_statement == p ? body_places.FindInSlot(entry.slot, at) : nullptr;
    if ((!place || place->passed_next.row == 0) && ++lone.looks < kMostLoneLooks)
        return; // not known yet
    if (!place || place->unusual != 0 || place->passed_next.row < 0 || !place->passed_next.ends_function) {
        kind = kBodyLooped;
        return;
    }
    kind = kBodyLone;
    lone.body = p;
    lone.generation = g_ProgramGeneration;
    lone.starts_line = *at == kLineStart;
    lone.row = place->row;
    lone.at = at;
    lone.statement = place->statement;
    lone.end = place->end;
    lone.arguments = place->arguments;
    lone.end_function = place->passed_next;
    lone.follower = {};
}

// A body's loop from `p`.
[[gnu::noinline]] void RunBodyFrom(Text p, StatementFollower* follower)
{
    RunStatements<BodyStatements>(p, follower);
}

// The call of a body that ExecuteNotedBody does not run by its own way: looked at first where it is not known as a lone
// body yet, or no longer is, and run by the loop.
[[gnu::noinline]] void RunBodyLooking(Text p, int routine)
{
    uint8_t& kind = g_RoutineLayouts[routine].body_kind;
    StatementFollower* const entry = &body_entries[routine % body_entries.size()];
    LoneBody& lone = lone_bodies[routine % lone_bodies.size()];
    if (kind != kBodyLone || lone.body != p || lone.generation != g_ProgramGeneration)
        LookForLoneBody(lone, *entry, p, kind);
    RunBodyFrom(p, entry);
}

} // namespace

void ExecuteProgram(Text p)
{
    ProgramFollower first{};
    RunStatements<ProgramStatements>(p, &first);
}

void ExecuteFunctionBody(Text p, int routine)
{
    RunStatements<BodyStatements>(p, &body_entries[routine % body_entries.size()]);
}

// A lone body is run as the loop runs it, where ON ERROR is off and no compiled stream may take over: its statement's
// line noted, its handler run and the statement finished, then, where it went on to its end and the frame is the
// FUNCTION's, the END FUNCTION passed; where anything else came of it, the loop goes on from where it led.
void ExecuteNotedBody(Text p, int routine)
{
    // An entry noted for the body in this generation was noted as its kind was made kBodyLone, which it stays until
    // the program changes.
    LoneBody& lone = lone_bodies[routine % lone_bodies.size()];
    bool away = lone.body != p || lone.generation != g_ProgramGeneration || OptionErrorSkip != kOnErrorAbort;
    if constexpr (kEdition.has_compiler)
        away |= RBLive;
    if (away) [[unlikely]]
        return RunBodyLooking(p, routine);
    const int callers_depth = ExecDepth++;
    // Read first, as the handler's calls may note another body in the same entry.
    const PassedNext end_function = lone.end_function;
    const Text end = lone.end;
    StatementFollower* const follower = &lone.follower;
    if (lone.starts_line)
        StartLine(lone.at, lone.statement);
    RunHandler(lone.row, lone.statement, lone.arguments, end);
    FinishStatement();
    if (nextstmt == end && PassesHere() && InFunctionFrame()) [[likely]] {
        if (end_function.starts_line)
            StartLine(end_function.at, end_function.statement);
        CountCommand(end_function.row);
        nextstmt = end_function.exit;
        FinishStatement();
        if (nextstmt == kEmptyText) [[likely]] {
            ExecDepth = callers_depth;
            return;
        }
    }
    ExecDepth = callers_depth;
    RunBodyFrom(nextstmt, follower);
}

} // namespace fw
