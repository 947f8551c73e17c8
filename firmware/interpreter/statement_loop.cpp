#include "firmware/interpreter/statement_loop.h"

#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/images.h"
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

// Where a statement went last, as the loop found it afterwards: what `nextstmt` was, and the entry of the place that
// it led to, so that a statement which goes where it went before finds the next place without working out its index.
struct StatementFollower {
    Text next_statement;
    const void* slot;
};

// Where a statement of the program starts behind its line's header and indentation, where it ends and what command
// it holds, kept for the place at which the statement loop meets it.
struct StatementPlace {
    Text statement;
    Text end;
    Text arguments;
    int row;
    uint8_t unusual; // what keeps it from the plain way, tested with ON ERROR's state in one test
    StatementFollower follower;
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

void ExecuteProgram(Text p)
{
    const int callers_depth = ExecDepth++;
    // Where the last statement's place notes where it went; a place that is not kept notes it here, for nothing.
    StatementFollower unkept{};
    StatementFollower* follower = &unkept;
    for (;;) {
        if constexpr (kEdition.has_compiler) {
            if (RBLive && RBInImage(p))
                p = RunStream(p);
        }
        StatementPlace* known = nullptr;
        if (p == follower->next_statement) [[likely]] {
            const Text next = p + (*p == 0); // past a line's end; the program's or a body's end is kept by no place
            known = statement_places.FindInSlot(follower->slot, next);
            if (known)
                p = next;
        }
        if (!known) {
            const Text next_statement = p;
            if (*p == 0 && *++p == 0) // the end of the program, or of a FUNCTION's body, which no cache holds
                break;
            *follower = {next_statement, statement_places.SlotOf(p)};
            known = statement_places.Find(p);
        }
        const bool starts_line = *p == kLineStart;
        StatementPlace place;
        if (known) {
            place = *known;
            follower = &known->follower;
        } else {
            if (!starts_line && AtProgramEnd(p))
                break;
            place = PlaceOf(SkipLineHeader(p));
            statement_places.Keep(p, place);
            known = statement_places.Find(p);
            follower = known ? &known->follower : &unkept;
        }
        const Text statement = place.statement;
        if (starts_line)
            StartLine(p, statement);
        p = place.end;
        if ((place.unusual | OptionErrorSkip) == 0) [[likely]] { // OptionErrorSkip is kOnErrorAbort
            nextstmt = p;
            cmdtoken = place.row;
            CountCommand(place.row);
            CmdTokenPtr = statement;
            cmdline = place.arguments;
            command_handlers[place.row]();
        } else {
            if (place.unusual & kEmptyStatement)
                continue;
            nextstmt = p;
            if (OptionErrorSkip == kOnErrorAbort)
                Dispatch(statement, {place.row, place.arguments});
            else
                DispatchSkippingErrors(statement);
        }
        FinishStatement();
        p = nextstmt;
    }
    ExecDepth = callers_depth;
}

} // namespace fw
