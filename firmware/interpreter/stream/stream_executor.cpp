// The stream executor: walks records, runs compiled code on a small value stack, and hands every other statement to
// its handler exactly as the statement loop does. Between two statements it does the statement loop's own work, so
// breaks, interrupts and ON ERROR SKIP behave as they do in text.
//
// The file reads in three parts:
// - the steps between two records (Continue, NothingDue, and the jumps and handled statements that may run between
//   two compiled ones without leaving the chain: HandledBetween, Jump, JumpToHandled);
// - RBRun, the chain itself: each operation jumps straight to the next one's code through its table. A record goes on
//   to the record that follows it (`sequence`), to the target that it keeps for its jump (JUMP_ON), or, where the jump
//   leads elsewhere, as a block IF's ELSEIF and ELSE or a RETURN to a routine called from several places do, to a
//   target looked up and kept then (`jump_elsewhere`); anything that it cannot see to leaves the chain (LEAVE) with an
//   Outcome for RunStream;
// - the ways in: RunStream and its loop through the records (StreamLoop), with the statement loop's work between two
//   statements (RBTail), and ExecuteBody for a FUNCTION's body that compiled code calls, which runs its first chain
//   itself and goes on in that loop where the chain leaves.

#include <array>
#include <cstring>

#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/stack_guard.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/interpreter/statement_steps.h"
#include "firmware/interpreter/stream/stream.h"
#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/stream/stream_executor_steps.h"
#include "firmware/interpreter/stream/stream_locals.h"
#include "firmware/interpreter/stream/stream_operations.h"
#include "firmware/interpreter/stream/stream_records.h"
#include "firmware/interpreter/loop_stacks.h"

namespace fw {
namespace stream {
namespace {

// Ended: an END FUNCTION ended the body's run, with nothing due after it, which RunStream's way out would have seen to.
enum class Outcome { Sequence, Jump, FallBack, Ended };

// Compiled statements that may follow one another before the break key, interrupts and the debugger are looked at.
constexpr int kQuietStatements = 8;

// Where the running statements stand: the record, and the compiled statements that may still follow one another
// before the break key, interrupts and the debugger are looked at.
struct Position {
    const uint8_t* at;
    RecordCache* entry;
    int RBHouseN = kQuietStatements;
    Generation generation;
};

// After a compiled statement: when the next one is compiled too and nothing else is due, it is begun here, and the
// statement loop's bookkeeping done for it. Returns false where the stream must see to it.
// The stream gives way to the statement loop where that does more than run statements.
[[gnu::always_inline]] inline bool TextPathWanted()
{
    return TraceOn || OptionErrorSkip != kOnErrorAbort || qln_dbg_on.load(std::memory_order_relaxed);
}

// While a profile is taken the stream hands every compiled statement back, which counts its command: the chain of
// records then need not look at every one whether it must.
bool Profiling()
{
    return g_perf_cmdcount != nullptr;
}

// At every few compiled statements: whether the statement loop has nothing to do between two statements, which it
// would have done had the stream handed the next one back to it. The tick and whatever else asks for that work set a
// flag of `StatementChecks`.
[[gnu::always_inline]] inline bool NothingDue()
{
    if (StatementChecks.any != 0 || TextPathWanted() || Profiling())
        return false;
    if constexpr (kEdition.has_core1_stack_guard)
        return Core1StackGuardWord == kCore1StackGuard;
    return true;
}

[[gnu::noinline]] RecordCache* JumpBetween(RecordCache& jump, const RecordCache* finished);
[[gnu::noinline]] RecordCache* HandledBetween(RecordCache& statement, const RecordCache* finished, int command,
                                             bool& ran);
[[gnu::noinline]] RecordCache* JumpToHandled(RecordCache& jump, const RecordCache* finished, bool& ran);

// BindingGeneration, out of line, where a handler ran between two compiled statements: inlined there, it took registers
// from the executor's loop, which every compiled statement paid for.
[[gnu::noinline]] uint64_t GenerationAfterHandler()
{
    return BindingGeneration();
}

// The temporary memory that a compiled statement took, given back before the next one as RunStream gives it back
// between two compiled statements; false where that one is not compiled, which RunStream then sees to. Out of line, as
// the call inlined into the executor's loop took registers that every statement paid for.
[[gnu::noinline]] bool GaveBackTempMemory(const RecordCache& next)
{
    if (!next.operations)
        return false;
    ClearTempMemory();
    return true;
}

// `entry` (the finished record), `house` (the compiled statements left before the next look at the flags) and `now` are
// RBRun's own copies of `at`'s, which it writes back when it returns, so that they stay in registers meanwhile.
[[gnu::always_inline]] inline bool Continue(RecordCache*& entry, int& house, Generation& now, RecordCache* slot,
                                            const uint8_t* record)
{
    RecordCache* next = &CacheAt(slot, record, entry);
    if ((!entry->keeps_memory && g_TempMemoryIsChanged && !GaveBackTempMemory(*next)) || (house <= 1 && !NothingDue()))
        return false;
    if (!next->operations) [[unlikely]] {
        // The jump counts as a statement too, and the count must not pass the look at the flags that it is due for.
        if (house <= 2 && !NothingDue())
            return false;
        const int command = next->command; // which a target decoded into the same entry replaces
        if (RecordCache* const target = JumpBetween(*next, entry)) [[likely]] {
            next = target;
            --house;
            if (command == kGosubCommand)
                now.Refresh(); // the GOSUB begins a level of its own
        } else {
            bool ran = false;
            next = HandledBetween(*next, entry, command, ran);
            if (ran) {
                --house;
                // A GOSUB begins a level of its own, and a condition or selector may make a variable that it reads.
                now = {GenerationAfterHandler(), false};
            }
            if (!next)
                return false;
        }
    }
    house = house <= 1 ? kQuietStatements : house - 1;
    ++RBCode;
    if (next->flags & kStartsLine) [[likely]] // as in most programs, where a line holds one statement
        NoteLine(next->start);
    nextstmt = next->end;
    entry = next;
    return true;
}

// An ON ... GOTO or GOSUB, or an IF that jumps to a line number, that RBHandlerKept allows, between two compiled
// statements, runs here as RunStream runs it. Returns the record of the statement that it leads to where that one
// may follow here, else null: with `ran` set, the statement has run and RunStream goes on from `nextstmt`. The
// finished statement may follow again, as in a loop of the two, but not a record that would take its entry. It counts
// as a statement for the look at the flags, as a jump does. A GOTO or GOSUB that leads to such a statement goes to
// JumpToHandled. `command` is the statement's, which its entry holds unless JumpBetween decoded its target there.
RecordCache* HandledBetween(RecordCache& statement, const RecordCache* finished, int command, bool& ran)
{
    if (statement.command != command)
        return nullptr; // a jump's target took its entry, and nothing ran
    if (!RBHandlerKept(statement))
        return JumpToHandled(statement, finished, ran);
    if (statement.flags & kStartsLine)
        NoteLine(statement.start);
    nextstmt = statement.end;
    RBRunHandler(statement);
    ++RBRan;
    ran = true;
    if (g_TempMemoryIsChanged) // a comparison of strings may take some, which RunStream gives back
        return nullptr;
    const uint8_t* record = statement.following;
    RecordCache* slot = statement.following_entry;
    if (nextstmt == statement.jumped_to) { // an IF's line, kept with its record as RunStream keeps it
        record = statement.target;
        slot = statement.target_entry;
    } else if (nextstmt != statement.end) {
        if (!(record = RBOnTarget(nextstmt)))
            return nullptr;
        slot = EntryFor(record);
        if (statement.selector == kJumpingIf) {
            statement.jumped_to = nextstmt;
            statement.target = record;
            statement.target_entry = slot;
        }
    }
    if (slot == finished && finished->record != record)
        return nullptr; // which would take the finished statement's entry
    RecordCache& target = CacheAt(slot, record, finished);
    if (&target == &statement)
        return nullptr;
    if (target.operations)
        return &target;
    // A GOTO or GOSUB to a line after an IF, as in a line-numbered loop's `IF ... THEN 90 : GOSUB 100`, goes on to its
    // compiled target, and an IF that an ON leads to, as in a dispatch to GOSUBs whose lines begin with one, runs too:
    // each after a look at the flags, as the two statements must not pass one that is due.
    if (target.command == kGotoCommand || target.command == kGosubCommand) {
        if ((target.target_entry == finished && finished->record != target.target) || !NothingDue())
            return nullptr; // which would take the finished statement's entry
        return JumpBetween(target, finished);
    }
    if (statement.selector != kPlainSelector || target.command != cmdIF || !NothingDue())
        return nullptr;
    return HandledBetween(target, finished, cmdIF, ran);
}

// A GOTO or GOSUB between two compiled statements, to a statement whose record it has led to before, runs here as
// RunStream runs it. Returns the record of its target where that is compiled, or null, with nothing done; the jump
// counts as a statement for the look at the flags, which the caller sees to. `kToHandled`: where the target is instead
// an ON or IF that HandledBetween runs, as at the head of a line-numbered loop, both run, after a look at the flags, as
// the two statements must not pass one that is due; what HandledBetween returns for the ON or IF is returned.
template <bool kToHandled>
RecordCache* Jump(RecordCache& jump, const RecordCache* finished, bool* ran)
{
    const bool gosub = jump.command == kGosubCommand;
    if (!jump.line_to || jump.jumped_to != jump.line_to || !jump.target || (gosub && gosubindex >= kMaxCallDepth))
        return nullptr;
    if constexpr (kToHandled) {
        if ((!gosub && jump.command != kGotoCommand) || jump.target_entry == &jump)
            return nullptr;
    }
    RecordCache& target = CacheAt(jump.target_entry, jump.target, finished);
    if constexpr (kToHandled) {
        if (target.operations || &target == finished || &target == &jump || !RBHandlerKept(target) || !NothingDue())
            return nullptr;
    } else {
        if (!target.operations || &target == &jump || &target == finished)
            return nullptr;
    }
    if (jump.flags & kStartsLine)
        NoteLine(jump.start);
    nextstmt = jump.end;
    RBTakeLineJump(jump); // which the checks above make sure of, as RBJumpToLine has led it there before
    ++RBRan;
    if constexpr (kToHandled)
        return HandledBetween(target, finished, target.command, *ran);
    else
        return &target;
}

RecordCache* JumpBetween(RecordCache& jump, const RecordCache* finished)
{
    return Jump<false>(jump, finished, nullptr);
}

RecordCache* JumpToHandled(RecordCache& jump, const RecordCache* finished, bool& ran)
{
    return Jump<true>(jump, finished, &ran);
}

// Readies a record that meets a generation other than its own, as each record of a recursion does at each new level,
// for `generation`. A record without variables (an ENDIF's, an END FUNCTION's) only notes the generation, which a
// loop's next turn then finds as it was; one whose variables are numbers among the locals of the frame that made the
// level finds them by their places, here, without a call. False where the record's variables cannot be found, which
// leaves the statement to its handler.
[[gnu::always_inline]] inline bool EnterGeneration(RecordCache& cache, uint64_t generation)
{
    if (cache.binding_count == 0 || ResolveValuesInFrame(cache)) {
        cache.generation = generation;
        return true;
    }
    cache.generation = kUnknown;
    if (!ResolveRecord(cache))
        return false;
    if (generation != 0)
        cache.generation = generation;
    return true;
}

// Runs compiled records, from the one at `at` on for as long as they follow one another. Returns what became of the
// last one, which `at` then names. Each operation jumps straight to the next one's code through the table, which is why
// this cannot be inlined.
[[gnu::noinline]] Outcome RBRun(Position& at)
{
    // Filled the first time, as the addresses of labels are known only here.
    static std::array<void*, 256> operations{};
    if (!operations[0]) [[unlikely]] {
        operations.fill(&&op_unknown);
#define STREAM_OPERATION_LABEL(name) operations[static_cast<uint8_t>(Op::name)] = &&op_##name;
#define STREAM_FUSED_LABEL(name) operations[static_cast<uint8_t>(Fused::name)] = &&op_##name;
#define STREAM_COMPARE_JUMP_LABEL(form, relation)                                                                      \
    operations[static_cast<uint8_t>(Fused::form##Relations) + k##relation] = &&op_##form##relation;
        STREAM_OPERATIONS(STREAM_OPERATION_LABEL)
        STREAM_FUSED_OPERATIONS(STREAM_FUSED_LABEL)
        STREAM_COMPARISONS(STREAM_COMPARE_JUMP_LABEL)
        operations[static_cast<uint8_t>(Fused::PinRecord)] = &&op_PinRecord;
        operations[static_cast<uint8_t>(Fused::StringFunction)] = &&op_SpliceFunction;
        operations[static_cast<uint8_t>(Fused::LoadSlotSlot)] = &&op_LoadSlotSlot;
        operations[static_cast<uint8_t>(Fused::LogicJump)] = &&op_LogicJump;
        operations[static_cast<uint8_t>(Fused::EndFunctionNext)] = &&op_EndFunctionNext;
        operations[static_cast<uint8_t>(Fused::StoreEndFunctionNext)] = &&op_StoreEndFunctionNext;
        operations[static_cast<uint8_t>(Fused::ConstantStoreEndFunctionNext)] = &&op_ConstantStoreEndFunctionNext;
        operations[static_cast<uint8_t>(Fused::GotoEndFunction)] = &&op_GotoEndFunction;
        operations[static_cast<uint8_t>(Fused::EndFunctionThrough)] = &&op_EndFunctionThrough;
        operations[static_cast<uint8_t>(Fused::StoreEndFunctionThrough)] = &&op_StoreEndFunctionThrough;
        operations[static_cast<uint8_t>(Fused::ConstantStoreEndFunctionThrough)] = &&op_ConstantStoreEndFunctionThrough;
        operations[static_cast<uint8_t>(Fused::EndFunctionElse)] = &&op_EndFunctionElse;
        operations[static_cast<uint8_t>(Fused::StoreEndFunctionElse)] = &&op_StoreEndFunctionElse;
        operations[static_cast<uint8_t>(Fused::ConstantStoreEndFunctionElse)] = &&op_ConstantStoreEndFunctionElse;
        operations[static_cast<uint8_t>(Fused::CallFunctionAgain)] = &&op_CallFunctionAgain;
#undef STREAM_OPERATION_LABEL
#undef STREAM_FUSED_LABEL
#undef STREAM_COMPARE_JUMP_LABEL
    }
    // Set by DoPush and LoopFind for the operations after them in the same record.
    int loop_index = -1;
    uint16_t do_flags = 0;
    Text do_loop = nullptr;
    Text do_test = nullptr;
    // Made stale only by what runs between chains: within one, each operation that may change it refreshes it.
    Generation now = at.generation; // written back with `entry` and `house`
    now.Now();
    RecordCache* entry = at.entry;
    int house = Profiling() ? 1 : at.RBHouseN;
    Text own_line = nullptr; // before a CASE made its own line the current one; CASE's choice puts it back
    // `at.at` is written where the entry may be taken by other records meanwhile, and when the run ends.
#define LEAVE(outcome)                                                                                                 \
    do {                                                                                                               \
        if (record == entry)                                                                                           \
            at.at = entry->record;                                                                                     \
        at.entry = entry;                                                                                              \
        at.RBHouseN = house;                                                                                           \
        at.generation = now;                                                                                           \
        return Outcome::outcome;                                                                                       \
    } while (false)
next_record:
    RecordCache* cache = entry;
    if (cache->generation != now.value && !EnterGeneration(*cache, now.value)) [[unlikely]] {
        at.at = entry->record;
        at.entry = entry;
        at.RBHouseN = house;
        at.generation = now;
        return Outcome::FallBack;
    }
    // A FUNCTION that the code calls runs records of its own, which may take this cache: such code goes on on a copy
    // from PinRecord, or from its first call.
    RecordCache* record = cache;
    const uint8_t* p = cache->operations;
    std::array<Slot, kMaxStackDepth + 1> stack;
    Slot* top = stack.data() - 1;
    // Each operation's code ends by fetching the next and jumping to its code.
#define NEXT_OPERATION()                                                                                               \
    do {                                                                                                               \
        word = Read<uint16_t>(p);                                                                                      \
        p += 2;                                                                                                        \
        goto* operations[word & 0xFF];                                                                                 \
    } while (false)
    // The operations that end a record go on to the next one each by a copy of its own of the way below, so that the
    // jump to that record's first operation is told apart by the operation that ended the one before it, which is
    // what lets the processor foresee it. A record that meets a new generation, as each of a recursion's does at each
    // level, is readied on the same copy.
#define ENTER_RECORD()                                                                                                 \
    do {                                                                                                               \
        if (entry->generation != now.value && !EnterGeneration(*entry, now.value)) [[unlikely]]                        \
            goto unresolved;                                                                                           \
        cache = record = entry;                                                                                        \
        p = entry->operations;                                                                                         \
        top = stack.data() - 1;                                                                                        \
        NEXT_OPERATION();                                                                                              \
    } while (false)
    // On to the record after this one, as `sequence` goes.
#define FOLLOW_ON()                                                                                                    \
    do {                                                                                                               \
        if (!Continue(entry, house, now, cache->following_entry, cache->following))                                    \
            LEAVE(Sequence);                                                                                           \
        ENTER_RECORD();                                                                                                \
    } while (false)
    // Whether the body may end at an END FUNCTION that the chain of records has reached, as its operation ends it:
    // the temporary memory that the finished record took given back first, as the way on to the next record gives it
    // back, then the innermost frame a FUNCTION's and nothing due.
#define MAY_END_BODY()                                                                                                 \
    ((entry->keeps_memory || !g_TempMemoryIsChanged || (ClearTempMemory(), true)) && gosubindex != 0 &&              \
     !gosubstack[gosubindex - 1] && NothingDue())
    // A record that the chain goes through, counted and its line noted as the way on to it does.
#define PASS_RECORD(passed)                                                                                            \
    do {                                                                                                               \
        ++RBCode;                                                                                                      \
        if ((passed)->flags & kStartsLine)                                                                             \
            NoteLine((passed)->start);                                                                                 \
    } while (false)
    // The body ended by the END FUNCTION of the entry `last`.
#define END_BODY(last)                                                                                                 \
    do {                                                                                                               \
        PASS_RECORD(last);                                                                                             \
        nextstmt = kEmptyText;                                                                                         \
        at.entry = last;                                                                                               \
        return Outcome::Ended;                                                                                         \
    } while (false)
    // On to an END FUNCTION alone in its record, the one of `slot` where that entry holds it, and out of the body by
    // it where it may end: what Continue and EndFunction would do, without the record's entry made ready or its
    // operation fetched. Anything else goes the way of `otherwise`, which takes the END FUNCTION's record.
#define END_FUNCTION_AT(slot, end_record, otherwise)                                                                   \
    do {                                                                                                               \
        RecordCache* const next = slot;                                                                                \
        if (next->record == (end_record) && MAY_END_BODY()) [[likely]]                                                 \
            END_BODY(next);                                                                                            \
        otherwise;                                                                                                     \
    } while (false)
    // The record that follows this one is such an END FUNCTION.
#define END_FUNCTION_NEXT() END_FUNCTION_AT(cache->following_entry, cache->following, FOLLOW_ON())
    // The record that follows this one is an End alone, as an END IF's, and such an END FUNCTION follows it: the chain
    // goes through both, where each entry holds its record.
#define END_FUNCTION_THROUGH()                                                                                         \
    do {                                                                                                               \
        RecordCache* const middle = cache->following_entry;                                                            \
        RecordCache* const next = middle->following_entry;                                                             \
        if (middle->record == cache->following && next->record == middle->following && MAY_END_BODY()) [[likely]] {   \
            PASS_RECORD(middle);                                                                                       \
            END_BODY(next);                                                                                            \
        }                                                                                                              \
        FOLLOW_ON();                                                                                                   \
    } while (false)
    // The record that follows this one is an ELSE or ELSEIF whose Goto alone leads to such an END FUNCTION: the chain
    // goes through both, where the ELSE's entry holds its record and has led there before.
#define END_FUNCTION_PAST_ELSE()                                                                                       \
    do {                                                                                                               \
        RecordCache* const middle = cache->following_entry;                                                            \
        if (middle->record == cache->following && middle->jumped_to) [[likely]] {                                      \
            const uint8_t* to = middle->operations + 2; /* the Goto's target */                                        \
            RecordCache* const next = middle->target_entry;                                                            \
            if (middle->jumped_to == RBImage(Inline32(to)) && next->record == middle->target && MAY_END_BODY())        \
                [[likely]] {                                                                                           \
                PASS_RECORD(middle);                                                                                   \
                END_BODY(next);                                                                                        \
            }                                                                                                          \
        }                                                                                                              \
        FOLLOW_ON();                                                                                                   \
    } while (false)
    // On to `nextstmt`, as `jump` goes; a target other than the one kept is found at `jump_elsewhere`.
#define JUMP_ON()                                                                                                      \
    do {                                                                                                               \
        if (nextstmt == record->end)                                                                                   \
            goto sequence;                                                                                             \
        if (cache->jumped_to != nextstmt) [[unlikely]]                                                                 \
            goto jump_elsewhere;                                                                                       \
        if (!Continue(entry, house, now, cache->target_entry, cache->target))                                          \
            LEAVE(Jump);                                                                                               \
        ENTER_RECORD();                                                                                                \
    } while (false)
    uint16_t word;
    {
        NEXT_OPERATION();
        op_End: FOLLOW_ON();
        op_Load: std::memcpy(++top, record->bound[Operand(word)], sizeof(Slot)); NEXT_OPERATION();
        op_Store: std::memcpy(record->bound[Operand(word)], top--, sizeof(Slot)); NEXT_OPERATION();
        op_Constant:
            std::memcpy(++top, p, sizeof(Slot));
            p += 8;
            NEXT_OPERATION();
        op_ToFloat: top->f = static_cast<double>(top->i); NEXT_OPERATION();
        op_ToInteger: top->i = FloatToInt64(top->f); NEXT_OPERATION();
        op_SecondToFloat: top[-1].f = static_cast<double>(top[-1].i); NEXT_OPERATION();
        op_SecondToInteger: top[-1].i = FloatToInt64(top[-1].f); NEXT_OPERATION();
        op_ShadowValue: {
            const int type = Read<uint16_t>(p);
            p += 2;
            RBShadow(record->start + Operand(word), {.i = top->i, .type = type});
            NEXT_OPERATION();
        }
        op_ShadowCond: {
            const int type = Read<uint16_t>(p);
            p += 2;
            RBShadowCond(record->start + Operand(word), {.i = top->i, .type = type});
            NEXT_OPERATION();
        }
        op_ShadowCondAt: {
            const int type = Read<uint16_t>(p);
            p += 2;
            RBShadowCond(RBImage(Inline32(p)), {.i = top->i, .type = type});
            NEXT_OPERATION();
        }
        op_AddFloat: --top, top->f = CheckedFloat(top->f + top[1].f); NEXT_OPERATION();
        op_AddInteger: --top, top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) + top[1].i); NEXT_OPERATION();
        op_SubtractFloat: --top, top->f = CheckedFloat(top->f - top[1].f); NEXT_OPERATION();
        op_SubtractInteger: --top, top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) - top[1].i); NEXT_OPERATION();
        op_MultiplyFloat: --top, top->f = CheckedFloat(top->f * top[1].f); NEXT_OPERATION();
        op_MultiplyInteger: --top, top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) * top[1].i); NEXT_OPERATION();
        op_AddIntegerConstant:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) + Read<int64_t>(p));
            p += 8;
            NEXT_OPERATION();
        op_SubtractIntegerConstant:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) - Read<int64_t>(p));
            p += 8;
            NEXT_OPERATION();
        op_MultiplyIntegerConstant:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) * Read<int64_t>(p));
            p += 8;
            NEXT_OPERATION();
        op_IntegerOperatorConstant:
            top->i = IntegerOperation(static_cast<Operator>(Operand(word)), top->i, Read<int64_t>(p));
            p += 8;
            NEXT_OPERATION();
        op_AddFloatConstant:
            top->f = CheckedFloat(top->f + Read<double>(p));
            p += 8;
            NEXT_OPERATION();
        op_SubtractFloatConstant:
            top->f = CheckedFloat(top->f - Read<double>(p));
            p += 8;
            NEXT_OPERATION();
        op_MultiplyFloatConstant:
            top->f = CheckedFloat(top->f * Read<double>(p));
            p += 8;
            NEXT_OPERATION();
        op_FloatOperatorConstant:
            top->f = ApplyToFloats(static_cast<Operator>(Operand(word)), top->f, Read<double>(p)).f;
            p += 8;
            NEXT_OPERATION();
        op_CompareJumpInteger:
        op_CompareJumpIntegerConstant:
        op_CompareJumpFloat:
        op_CompareJumpFloatConstant: {
            const Op op = static_cast<Op>(word & 0xFF);
            Slot right;
            if (op == Op::CompareJumpIntegerConstant || op == Op::CompareJumpFloatConstant) {
                std::memcpy(&right, p, sizeof right);
                p += 8;
            } else {
                right = *top--;
            }
            const Slot left = *top--;
            const bool holds = op == Op::CompareJumpInteger || op == Op::CompareJumpIntegerConstant
                                   ? Holds(static_cast<Relation>(Operand(word)), left.i, right.i)
                                   : Holds(static_cast<Relation>(Operand(word)), left.f, right.f);
            const uint16_t skip = Read<uint16_t>(p);
            p += 2 + (holds ? 0 : 2 * skip);
            NEXT_OPERATION();
        }
        op_AddFloatUnchecked: --top, top->f += top[1].f; NEXT_OPERATION();
        op_FloatOperator: --top, top->f = ApplyToFloats(static_cast<Operator>(Operand(word)), top->f, top[1].f).f; NEXT_OPERATION();
        op_IntegerOperator:
            --top, top->i = IntegerOperation(static_cast<Operator>(Operand(word)), top->i, top[1].i);
            NEXT_OPERATION();
        op_CompareFloat: --top, top->i = Holds(static_cast<Relation>(Operand(word)), top->f, top[1].f); NEXT_OPERATION();
        op_CompareInteger: --top, top->i = Holds(static_cast<Relation>(Operand(word)), top->i, top[1].i); NEXT_OPERATION();
        op_Logic:
            --top;
            top->i = Operand(word) == 0 ? top->i & top[1].i : Operand(word) == 1 ? top->i | top[1].i : top->i ^ top[1].i;
            NEXT_OPERATION();
        op_NegateFloat: top->f = -top->f; NEXT_OPERATION();
        op_NegateInteger: top->i = static_cast<int64_t>(0 - static_cast<uint64_t>(top->i)); NEXT_OPERATION();
        op_NotFloat: top->f = top->f == 0 ? 1.0 : 0.0; NEXT_OPERATION();
        op_NotInteger: top->i = top->i == 0; NEXT_OPERATION();
        op_Invert: top->i = ~top->i; NEXT_OPERATION();
        op_JumpIfZeroFloat:
        op_JumpIfZeroInteger: {
            const uint16_t skip = Read<uint16_t>(p);
            p += 2;
            if (!IsTrue(*top--, static_cast<Op>(word & 0xFF) == Op::JumpIfZeroFloat))
                p += 2 * skip;
            NEXT_OPERATION();
        }
        op_Jump: p += 2 + 2 * Read<uint16_t>(p); NEXT_OPERATION();
        op_Goto: nextstmt = RBImage(Inline32(p)); JUMP_ON();
        op_GotoEndFunction: // where the jump has led before
            nextstmt = RBImage(Inline32(p));
            if (nextstmt == record->end || cache->jumped_to != nextstmt) [[unlikely]]
                JUMP_ON();
            END_FUNCTION_AT(cache->target_entry, cache->target, JUMP_ON());
        op_Gosub:
            // As its handler goes, the line found when the image was built; the handler reports a full call stack.
            if (gosubindex >= kMaxCallDepth) [[unlikely]]
                LEAVE(FallBack);
            PushCallFrame(record->end, nullptr);
            IgnorePIN = false;
            CurrentLinePtr = nextstmt = RBImage(Inline32(p));
            now.Refresh(); // the GOSUB begins a level of its own
            JUMP_ON();
        op_ForPush: MakeRoomForFor(static_cast<LoopNumber*>(record->bound[Operand(word)])); NEXT_OPERATION();
        op_ForStart: {
            top -= 2;
            const Text next = RBImage(Inline32(p));
            if (!RBForStart(static_cast<LoopNumber*>(record->bound[Operand(word)]),
                            static_cast<uint8_t>(Read<uint16_t>(record->entries + 4 * Operand(word) + 2) & kTypeNumber), top + 1, record->end + 1,
                            next))
                NEXT_OPERATION();
            nextstmt = StatementEnd(next);
            goto jump;
        }
        // The code goes on on a copy of its entry, as it may run other records, which may take the entry meanwhile.
#define PIN_RECORD()                                                                                                   \
    do {                                                                                                               \
        at.at = cache->record;                                                                                         \
        RecordCache& pinned = Pin(*cache);                                                                             \
        pinned.generation = now.value; /* as the statement began, which RBRebind compares */                           \
        record = &pinned;                                                                                              \
    } while (false)
        // After a FUNCTION, whose records may have taken this one's cache entry, which the code left behind runs on
        // as a copy: the entry is made this record's again for what follows it, and with it its operations, which the
        // copy holds only where a built-in function may run records too.
#define AFTER_FUNCTION()                                                                                               \
    do {                                                                                                               \
        now.Refresh();                                                                                                 \
        RecordCache& pinned = *record; /* the copy, as the code calls a FUNCTION */                                  \
        if (pinned.generation == 0 || now.value != pinned.generation) [[unlikely]]                                     \
            RBRebind(pinned);                                                                                          \
        if (cache->record != at.at) [[unlikely]]                                                                       \
            Decode(*cache, at.at);                                                                                     \
        /* A profile, TRACE or ON ERROR SKIP that the FUNCTION began, or the debugger: the statements after this   \
           one go the text's way, which the next look at the flags sees to. */                                        \
        if (Profiling() || TextPathWanted())                                                                           \
            house = 1;                                                                                                 \
    } while (false)
        op_CallFunctionText: {
            if (record == cache) // the code's first call
                PIN_RECORD();
            Text call = record->start + Operand(word);
            const int function = FindSubFun(call, true);
            if (function < 0)
                error("Internal fault 1(sorry)");
            // The statement uses no variable after the call (the compiler sees to it), so what the FUNCTION does to
            // variables concerns it no more than it concerns the text, which has also looked up the ones before.
            const Value result = DefinedFun(call, function);
            (++top)->i = result.i; // of the type that the name's suffix gives
            AFTER_FUNCTION();
            NEXT_OPERATION();
        }
        // A FUNCTION's call from its arguments on the stack; each form ends with a fetch of its own.
#define CALL_FUNCTION()                                                                                                \
    do {                                                                                                               \
        if (record == cache) /* the code's first call */                                                               \
            PIN_RECORD();                                                                                              \
        top -= Operand(word);                                                                                          \
        const int words = CallWordsSize(p); /* read while the operations are this record's */                         \
        const Value result = RBCallFun(p, top + 1, Operand(word), record->bound.data());                              \
        (++top)->i = result.i;                                                                                         \
        p += words;                                                                                                    \
        AFTER_FUNCTION();                                                                                              \
        NEXT_OPERATION();                                                                                              \
    } while (false)
        op_CallFunction: CALL_FUNCTION();
        op_CallFunctionAgain: CALL_FUNCTION();
        op_CallSub:
            top -= Operand(word);
            RBCallSub(record->token, p, top + 1, Operand(word), record->bound.data()); // `nextstmt` is at its body
            p += CallWordsSize(p);
            now.Refresh();
            goto jump;
        op_CallSubText:
            // Its arguments may call FUNCTIONs, whose records may take this entry, which is made this record's again
            // for the jump to the SUB's body.
            at.at = cache->record;
            RBCallSubText(record->token, Read<uint16_t>(p)); // `nextstmt` is at its body
            now.Refresh();
            if (cache->record != at.at) [[unlikely]]
                Decode(*cache, at.at);
            goto jump;
        op_LogicJump: { // `p` at the JumpIfZeroInteger, its skip after it
            top -= 2;
            const int64_t joined = Operand(word) == 0   ? top[1].i & top[2].i
                                   : Operand(word) == 1 ? top[1].i | top[2].i
                                                        : top[1].i ^ top[2].i;
            p += 4 + (joined == 0 ? 2 * Read<uint16_t>(p + 2) : 0);
            NEXT_OPERATION();
        }
        op_LoadSlot: (++top)->s = static_cast<const uint8_t*>(record->bound[Operand(word)]); NEXT_OPERATION();
        op_LoadSlotSlot:
            top[1].s = static_cast<const uint8_t*>(record->bound[Operand(word)]);
            top[2].s = static_cast<const uint8_t*>(record->bound[Operand(Read<uint16_t>(p))]);
            top += 2;
            p += 2;
            NEXT_OPERATION();
        op_Selector: top[1] = stack[0], ++top; NEXT_OPERATION();
        op_SelectEqual:
            top->i = Operand(word) ? AtMost(top->f, stack[0].f) && AtMost(stack[0].f, top->f)
                       : AtMost(top->i, stack[0].i) && AtMost(stack[0].i, top->i);
            NEXT_OPERATION();
        op_SelectRange:
            --top;
            top->i = Operand(word) ? AtMost(top->f, stack[0].f) && AtMost(stack[0].f, top[1].f)
                       : AtMost(top->i, stack[0].i) && AtMost(stack[0].i, top[1].i);
            NEXT_OPERATION();
        op_SetLine:
            if (!own_line)
                own_line = CurrentLinePtr;
            CurrentLinePtr = RBImage(Inline32(p));
            NEXT_OPERATION();
        op_Choose:
            if (own_line)
                CurrentLinePtr = own_line;
            own_line = nullptr;
            nextstmt = RBImage(Inline32(p));
            goto jump;
        op_Function: *top = RBFn(static_cast<Function>(Operand(word)), *top); NEXT_OPERATION();
        op_LoadString: (++top)->s = static_cast<const uint8_t*>(static_cast<VarSlot*>(record->bound[Operand(word)])->Data()); NEXT_OPERATION();
        op_StringLiteral:
            (++top)->s = p;
            p += 2 * Operand(word);
            NEXT_OPERATION();
        op_StringOperator: RBOpStr(static_cast<Operator>(Operand(word)), top--); NEXT_OPERATION();
        op_StoreString: RBStoreStr(Op::StoreString, static_cast<VarSlot*>(record->bound[Operand(word)]), (top--)->s); NEXT_OPERATION();
        op_AppendString: RBStoreStr(Op::AppendString, static_cast<VarSlot*>(record->bound[Operand(word)]), (top--)->s); NEXT_OPERATION();
        op_SpliceFunction: // and StringFunction, which RBFnSpliceRun tells apart
        {
            const uint16_t head = Read<uint16_t>(p);
            const Text text = p + 2;
            p += 2 + 2 * Operand(word);
            top -= (head & kSpliceValuesMask) - 1;
            *top = RBFnSpliceRun(word, head, text, top);
            NEXT_OPERATION();
        }
        op_DefaultCheck:
            if (Operand(word) == kCheckLegacyColours ? LDS1 : RBDefaultBad())
                LEAVE(FallBack);
            NEXT_OPERATION();
        op_SpliceCommand: {
            const int values = Read<uint16_t>(p);
            const Text text = p + 2;
            p += 2 + 2 * Operand(word);
            top -= values;
            RBSpliceCmd(record->command, record->token, record->end, text, top + 1);
            NEXT_OPERATION();
        }
        op_Next: {
            int index = g_forindex - 1;
            if (index < 0 || g_forstack[index].next_stmt != record->token) [[unlikely]] {
                // Not the innermost loop's NEXT: the loops inside the one that it closes are left.
                while (--index >= 0 && g_forstack[index].next_stmt != record->token) {
                }
                if (index < 0)
                    LEAVE(FallBack);
                if (const Text again = StepForLoops(index)) {
                    nextstmt = again;
                    goto jump;
                }
                goto sequence;
            }
            ForStackEntry& loop = g_forstack[index];
            bool repeats;
            if (loop.var_type == kTypeInteger) [[likely]] {
                // Advance's way, each field read once, as the store to the variable could otherwise change them
                const int64_t step = loop.step.i;
                const int64_t limit = loop.limit.i;
                LoopNumber& variable = *loop.var_ptr;
                variable.i += step;
                const int64_t value = variable.i;
                repeats = step < 0 ? value >= limit : value <= limit;
            } else {
                repeats = loop.Advance();
            }
            if (repeats) {
                nextstmt = loop.loop_start;
                JUMP_ON();
            }
            --g_forindex; // the loop ends; a NEXT that closes several loops steps the ones below
            for (--index; index >= 0; --index) {
                if (g_forstack[index].next_stmt == record->token && g_forstack[index].level == g_LocalIndex)
                    break;
            }
            if (index < 0)
                goto sequence;
            if (const Text again = StepForLoops(index)) {
                nextstmt = again;
                goto jump;
            }
            goto sequence;
        }
        op_DoPush:
            MakeRoomForDo(record->end);
            do_test = Operand(word) ? record->start + Operand(word) : nullptr;
            do_flags = Read<uint16_t>(p);
            p += 2;
            do_loop = RBImage(Inline32(p));
            NEXT_OPERATION();
        op_DoTest: {
            const bool until = do_flags & 1;
            if ((Operand(word) & 1) && IsTrue(*top--, Operand(word) & 2) == until) {
                nextstmt = StatementEnd(do_loop);
                JUMP_ON();
            }
            DoStackEntry loop{};
            loop.do_stmt = record->end;
            loop.level = static_cast<uint8_t>(g_LocalIndex);
            loop.loop_stmt = do_loop;
            loop.cond = do_test;
            loop.is_until = until;
            if (do_test)
                loop.fast.state = FastTest::State::Unusable;
            g_dostack[g_doindex++] = loop;
            NEXT_OPERATION();
        }
        op_LoopFind:
            loop_index = FindLoop(g_dostack, g_doindex, record->token);
            if (loop_index < 0)
                LEAVE(FallBack);
            NEXT_OPERATION();
        op_LoopDecide: {
            const DoStackEntry& loop = g_dostack[loop_index];
            bool repeats = true;
            if (Operand(word) & kLoopDoCondition)
                repeats = !loop.cond || IsTrue(*top--, Operand(word) & kLoopFloat) != loop.is_until;
            else if (!(Operand(word) & kLoopAlways))
                repeats = IsTrue(*top--, Operand(word) & kLoopFloat) != bool(Operand(word) & kLoopUntil);
            if (repeats) {
                nextstmt = loop.do_stmt;
                JUMP_ON();
            }
            g_doindex = loop_index;
            goto sequence;
        }
        op_Index:
            if (Operand(word)) {
                top->i = FloatToInt32(top->f);
            } else if (top->i != static_cast<int32_t>(top->i)) {
                error("Index out of bounds");
            }
            NEXT_OPERATION();
        op_Element:
        op_ElementAddress: {
            const int count = Read<uint16_t>(p);
            p += 2;
            top -= count;
            uint8_t* const element = RBElementAt(*static_cast<VarSlot*>(record->bound[Operand(word)]), top + 1, count);
            if (static_cast<Op>(word & 0xFF) == Op::Element)
                std::memcpy(++top, element, sizeof(Slot));
            else
                (++top)->s = element;
            NEXT_OPERATION();
        }
        op_LoadAt:
            std::memcpy(top + 1, top->s, sizeof(Slot));
            ++top;
            NEXT_OPERATION();
        op_StoreAt:
            std::memcpy(const_cast<uint8_t*>(top[-1].s), top, sizeof(Slot));
            top -= 2;
            NEXT_OPERATION();
        op_StoreAtHeld: // the FUNCTION's records are over, and AFTER_FUNCTION has bound the array again if it changed
            if (!StillHolds(*static_cast<VarSlot*>(record->bound[Operand(word)]), top[-1].s)) [[unlikely]]
                error("The variable no longer exists");
            std::memcpy(const_cast<uint8_t*>(top[-1].s), top, sizeof(Slot));
            top -= 2;
            NEXT_OPERATION();
        op_ExitFor:
            if (g_forindex == 0)
                LEAVE(FallBack);
            nextstmt = StatementEnd(g_forstack[--g_forindex].next_stmt);
            goto jump;
        op_ContinueFor:
            if (g_forindex == 0)
                LEAVE(FallBack);
            nextstmt = g_forstack[g_forindex - 1].next_stmt;
            goto jump;
        op_ExitDo:
            if (g_doindex == 0)
                LEAVE(FallBack);
            nextstmt = StatementEnd(g_dostack[--g_doindex].loop_stmt);
            goto jump;
        op_Return:
            if (!RBReturn())
                LEAVE(FallBack); // whose handler reports it
            now.Refresh();
            // A SUB or GOSUB called from several places returns to each, where the jump's own target serves only the
            // last: JUMP_ON finds another at `jump_elsewhere`.
            JUMP_ON();
        op_EndFunction:
            if (gosubindex == 0 || gosubstack[gosubindex - 1])
                LEAVE(FallBack);
            nextstmt = kEmptyText; // which ends the statement loop that runs the body
            if (NothingDue()) {
                at.entry = entry; // all that the body's caller reads of an ended run
                return Outcome::Ended;
            }
            goto jump;
        op_Local:
            p = RBLocal(record->start, p, Operand(word));
            now.Refresh();
            NEXT_OPERATION();
        op_LocalValue: {
            const LocalTarget local = RBLocalV(record->start, p);
            p += 4;
            now.Refresh();
            (++top)->s = static_cast<const uint8_t*>(local.destination);
            (++top)->i = local.type_word;
            NEXT_OPERATION();
        }
        op_LocalSet:
            top -= 3;
            RBLocalSet(const_cast<uint8_t*>(top[1].s), static_cast<uint32_t>(top[2].i), {.i = top[3].i, .type = Operand(word)});
            NEXT_OPERATION();
        op_Static:
            if (!RBStatic(record->start, p, Operand(word)))
                LEAVE(FallBack);
            p += 2 * Operand(word);
            now.Refresh();
            NEXT_OPERATION();
        op_unknown: LEAVE(FallBack);
        op_PinRecord:
            PIN_RECORD();
            p = record->operations + 2; // the copy's own words where it holds them
            NEXT_OPERATION();

        // The decoded form's own operations; `p` is at the second of the words that each stands for.
        op_LoadLoad:
            std::memcpy(++top, record->bound[Operand(word)], sizeof(Slot));
            std::memcpy(++top, record->bound[Operand(Read<uint16_t>(p))], sizeof(Slot));
            p += 2;
            NEXT_OPERATION();
        op_StoreEnd:
            std::memcpy(record->bound[Operand(word)], top--, sizeof(Slot));
            FOLLOW_ON();
        op_StoreAtEnd:
            std::memcpy(const_cast<uint8_t*>(top[-1].s), top, sizeof(Slot));
            FOLLOW_ON();
        // `p` at the Element word, whose operand is the array's binding.
#define ELEMENT_OF_ONE(index) RBElementOfOne(*static_cast<VarSlot*>(record->bound[Operand(Read<uint16_t>(p))]), index)
        op_LoadElement: {
            p += 2; // at the Element
            std::memcpy(++top, ELEMENT_OF_ONE(ValueAt(record->bound[Operand(word)]).i), sizeof(Slot));
            p += 4;
            NEXT_OPERATION();
        }
        op_LoadElementAddress:
            p += 2;
            (++top)->s = ELEMENT_OF_ONE(ValueAt(record->bound[Operand(word)]).i);
            p += 4;
            NEXT_OPERATION();
        op_IndexElement:
            std::memcpy(top, ELEMENT_OF_ONE(top->i), sizeof(Slot));
            p += 4;
            NEXT_OPERATION();
        op_IndexElementAddress:
            top->s = ELEMENT_OF_ONE(top->i);
            p += 4;
            NEXT_OPERATION();
#undef ELEMENT_OF_ONE
        // `p` at the Element word; the first index below the top.
#define ELEMENT_OF_TWO(second) \
    RBElementOfTwo(*static_cast<VarSlot*>(record->bound[Operand(Read<uint16_t>(p))]), top->i, second)
        op_LoadElement2:
            p += 2; // at the Element
            std::memcpy(top, ELEMENT_OF_TWO(ValueAt(record->bound[Operand(word)]).i), sizeof(Slot));
            p += 4;
            NEXT_OPERATION();
        op_LoadElementAddress2:
            p += 2;
            top->s = ELEMENT_OF_TWO(ValueAt(record->bound[Operand(word)]).i);
            p += 4;
            NEXT_OPERATION();
        op_IndexElement2:
            --top;
            std::memcpy(top, ELEMENT_OF_TWO(top[1].i), sizeof(Slot));
            p += 4;
            NEXT_OPERATION();
        op_IndexElementAddress2:
            --top;
            top->s = ELEMENT_OF_TWO(top[1].i);
            p += 4;
            NEXT_OPERATION();
        op_LoadLoadElement2:
            p += 6; // at the Element, the second index's Load two words before
            (++top)->i = Read<int64_t>(RBElementOfTwo(*static_cast<VarSlot*>(record->bound[Operand(Read<uint16_t>(p))]),
                                                      ValueAt(record->bound[Operand(word)]).i,
                                                      ValueAt(record->bound[Operand(Read<uint16_t>(p - 4))]).i));
            p += 4;
            NEXT_OPERATION();
        op_LoadLoadElementAddress2:
            p += 6;
            (++top)->s = RBElementOfTwo(*static_cast<VarSlot*>(record->bound[Operand(Read<uint16_t>(p))]),
                                        ValueAt(record->bound[Operand(word)]).i, ValueAt(record->bound[Operand(Read<uint16_t>(p - 4))]).i);
            p += 4;
            NEXT_OPERATION();
#undef ELEMENT_OF_TWO
        op_DivideFloat: --top, top->f = op_div(top->f, top[1].f); NEXT_OPERATION();
        op_DivideFloatConstant:
            top->f = op_div(top->f, Read<double>(p));
            p += 8;
            NEXT_OPERATION();
        op_MultiplyAddFloat:
            top -= 2;
            top->f = CheckedFloat(top->f + CheckedFloat(top[1].f * top[2].f));
            p += 2;
            NEXT_OPERATION();
        op_MultiplySubtractFloat:
            top -= 2;
            top->f = CheckedFloat(top->f - CheckedFloat(top[1].f * top[2].f));
            p += 2;
            NEXT_OPERATION();
        op_ModConstant:
            top->i %= Read<int64_t>(p);
            p += 8;
            NEXT_OPERATION();
        op_DivideIntegerConstant:
            top->i /= Read<int64_t>(p);
            p += 8;
            NEXT_OPERATION();
        op_LoadModConstant:
            (++top)->i = ValueAt(record->bound[Operand(word)]).i % Read<int64_t>(p + 2);
            p += 10;
            NEXT_OPERATION();
        op_LoadDivideIntegerConstant:
            (++top)->i = ValueAt(record->bound[Operand(word)]).i / Read<int64_t>(p + 2);
            p += 10;
            NEXT_OPERATION();
        // `p` at the second Load.
#define PRODUCT_OF_LOADS() CheckedFloat(ValueAt(record->bound[Operand(word)]).f * ValueAt(record->bound[Operand(Read<uint16_t>(p))]).f)
        op_LoadLoadMultiplyFloat:
            (++top)->f = PRODUCT_OF_LOADS();
            p += 4;
            NEXT_OPERATION();
        op_LoadLoadMultiplyAddFloat:
            top->f = CheckedFloat(top->f + PRODUCT_OF_LOADS());
            p += 6;
            NEXT_OPERATION();
        op_LoadLoadMultiplySubtractFloat:
            top->f = CheckedFloat(top->f - PRODUCT_OF_LOADS());
            p += 6;
            NEXT_OPERATION();
#undef PRODUCT_OF_LOADS
        op_ConstantStoreEnd:
            std::memcpy(record->bound[Operand(Read<uint16_t>(p + 8))], p, sizeof(Slot));
            FOLLOW_ON();
        op_ConstantStoreAtEnd:
            std::memcpy(const_cast<uint8_t*>(top->s), p, sizeof(Slot));
            --top;
            FOLLOW_ON();
        op_EndFunctionNext: END_FUNCTION_NEXT();
        op_EndFunctionThrough: END_FUNCTION_THROUGH();
        op_StoreEndFunctionThrough:
            std::memcpy(record->bound[Operand(word)], top--, sizeof(Slot));
            END_FUNCTION_THROUGH();
        op_ConstantStoreEndFunctionThrough:
            std::memcpy(record->bound[Operand(Read<uint16_t>(p + 8))], p, sizeof(Slot));
            END_FUNCTION_THROUGH();
        op_StoreEndFunctionNext:
            std::memcpy(record->bound[Operand(word)], top--, sizeof(Slot));
            END_FUNCTION_NEXT();
        op_ConstantStoreEndFunctionNext:
            std::memcpy(record->bound[Operand(Read<uint16_t>(p + 8))], p, sizeof(Slot));
            END_FUNCTION_NEXT();
        op_EndFunctionElse: END_FUNCTION_PAST_ELSE();
        op_StoreEndFunctionElse:
            std::memcpy(record->bound[Operand(word)], top--, sizeof(Slot));
            END_FUNCTION_PAST_ELSE();
        op_ConstantStoreEndFunctionElse:
            std::memcpy(record->bound[Operand(Read<uint16_t>(p + 8))], p, sizeof(Slot));
            END_FUNCTION_PAST_ELSE();
        op_LoadAddFloat:
            top->f = CheckedFloat(top->f + ValueAt(record->bound[Operand(word)]).f);
            p += 2;
            NEXT_OPERATION();
        op_LoadSubtractFloat:
            top->f = CheckedFloat(top->f - ValueAt(record->bound[Operand(word)]).f);
            p += 2;
            NEXT_OPERATION();
        op_LoadMultiplyFloat:
            top->f = CheckedFloat(top->f * ValueAt(record->bound[Operand(word)]).f);
            p += 2;
            NEXT_OPERATION();
        op_LoadAddInteger:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) + ValueAt(record->bound[Operand(word)]).i);
            p += 2;
            NEXT_OPERATION();
        op_LoadSubtractInteger:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) - ValueAt(record->bound[Operand(word)]).i);
            p += 2;
            NEXT_OPERATION();
        op_LoadMultiplyInteger:
            top->i = static_cast<int64_t>(static_cast<uint64_t>(top->i) * ValueAt(record->bound[Operand(word)]).i);
            p += 2;
            NEXT_OPERATION();
        op_LoadIndex:
            std::memcpy(++top, record->bound[Operand(word)], sizeof(Slot));
            if (top->i != static_cast<int32_t>(top->i))
                error("Index out of bounds");
            p += 2;
            NEXT_OPERATION();
        op_LoadAddIntegerConstant:
            (++top)->i = static_cast<int64_t>(ValueAt(record->bound[Operand(word)]).i + Read<uint64_t>(p + 2));
            p += 10;
            NEXT_OPERATION();
        op_LoadSubtractIntegerConstant:
            (++top)->i = static_cast<int64_t>(ValueAt(record->bound[Operand(word)]).i - Read<uint64_t>(p + 2));
            p += 10;
            NEXT_OPERATION();
        op_LoadMultiplyIntegerConstant:
            (++top)->i = static_cast<int64_t>(ValueAt(record->bound[Operand(word)]).i * Read<uint64_t>(p + 2));
            p += 10;
            NEXT_OPERATION();
        op_LoadIntegerOperatorConstant:
            (++top)->i = IntegerOperation(static_cast<Operator>(Operand(Read<uint16_t>(p))), ValueAt(record->bound[Operand(word)]).i,
                                          Read<int64_t>(p + 2));
            p += 10;
            NEXT_OPERATION();

        // `p` at the skip when the comparison has been worked out; past what it skips unless it holds.
#define SKIP_UNLESS(holds)                                                                                             \
    do {                                                                                                               \
        const bool hold = holds;                                                                                       \
        p += 2 + (hold ? 0 : 2 * Read<uint16_t>(p));                                                                   \
        NEXT_OPERATION();                                                                                              \
    } while (false)
#define STREAM_COMPARE_JUMP(form, relation)                                                                            \
    op_##form##relation: {                                                                                             \
        if constexpr (Fused::form##Relations == Fused::CompareIntegerRelations) {                                      \
            --top;                                                                                                     \
            top->i = Holds(k##relation, top->i, top[1].i);                                                             \
            NEXT_OPERATION();                                                                                          \
        } else if constexpr (Fused::form##Relations == Fused::CompareFloatRelations) {                                 \
            --top;                                                                                                     \
            top->i = Holds(k##relation, top->f, top[1].f);                                                             \
            NEXT_OPERATION();                                                                                          \
        } else if constexpr (Fused::form##Relations == Fused::CompareIntegerConstantRelations) {                       \
            top->i = Holds(k##relation, top->i, Read<int64_t>(p));                                                     \
            p += 10; /* past the comparison */                                                                         \
            NEXT_OPERATION();                                                                                          \
        } else if constexpr (Fused::form##Relations == Fused::CompareFloatConstantRelations) {                         \
            top->i = Holds(k##relation, top->f, Read<double>(p));                                                      \
            p += 10;                                                                                                   \
            NEXT_OPERATION();                                                                                          \
        } else if constexpr (Fused::form##Relations == Fused::LoadCompareIntegerConstantRelations) {                   \
            (++top)->i = Holds(k##relation, ValueAt(record->bound[Operand(word)]).i, Read<int64_t>(p + 2));                    \
            p += 12;                                                                                                   \
            NEXT_OPERATION();                                                                                          \
        } else if constexpr (Fused::form##Relations == Fused::LoadCompareJumpIntegerConstantRelations) {                      \
            const int64_t left = ValueAt(record->bound[Operand(word)]).i;                                                      \
            p += 10; /* at the skip of the comparison that follows */                                                  \
            SKIP_UNLESS(Holds(k##relation, left, Read<int64_t>(p - 8)));                                               \
        } else if constexpr (Fused::form##Relations == Fused::CompareJumpIntegerConstantRelations) {                   \
            p += 8;                                                                                                    \
            SKIP_UNLESS(Holds(k##relation, (top--)->i, Read<int64_t>(p - 8)));                                         \
        } else if constexpr (Fused::form##Relations == Fused::CompareJumpFloatConstantRelations) {                     \
            p += 8;                                                                                                    \
            SKIP_UNLESS(Holds(k##relation, (top--)->f, Read<double>(p - 8)));                                          \
        } else if constexpr (Fused::form##Relations == Fused::LoadLoadCompareIntegerRelations) {                       \
            (++top)->i = Holds(k##relation, ValueAt(record->bound[Operand(word)]).i,                                   \
                               ValueAt(record->bound[Operand(Read<uint16_t>(p))]).i);                                  \
            p += 4; /* past the second Load and the comparison */                                                     \
            NEXT_OPERATION();                                                                                          \
        } else if constexpr (Fused::form##Relations == Fused::LoadLoadCompareJumpIntegerRelations) {                   \
            const int64_t left = ValueAt(record->bound[Operand(word)]).i;                                              \
            const int64_t right = ValueAt(record->bound[Operand(Read<uint16_t>(p))]).i;                                \
            p += 4; /* at the skip of the comparison */                                                                \
            SKIP_UNLESS(Holds(k##relation, left, right));                                                              \
        } else if constexpr (Fused::form##Relations == Fused::CompareJumpIntegerRelations) {                           \
            top -= 2;                                                                                                  \
            SKIP_UNLESS(Holds(k##relation, top[1].i, top[2].i));                                                       \
        } else {                                                                                                       \
            top -= 2;                                                                                                  \
            SKIP_UNLESS(Holds(k##relation, top[1].f, top[2].f));                                                       \
        }                                                                                                              \
    }
        STREAM_COMPARISONS(STREAM_COMPARE_JUMP)
#undef STREAM_COMPARE_JUMP
#undef SKIP_UNLESS
    }
#undef JUMP_ON
    jump_elsewhere:
        // A record whose jumps lead to several places, as a block IF's that chooses between an ELSEIF's branch and
        // its ELSE's, or a RETURN to a GOSUB or SUB called from several places, keeps the target of the last one:
        // another is looked up and kept here as RunStream's loop would look it up and keep it, without the way out of
        // this chain and into another. The way on is a fetch of its own, apart from the one by which a body's first
        // record is entered.
        if (nextstmt != kEmptyText) {
            if (const uint8_t* const to = RBFind(nextstmt)) {
                cache->jumped_to = nextstmt;
                cache->target = to;
                cache->target_entry = EntryFor(to);
                if (Continue(entry, house, now, cache->target_entry, to))
                    ENTER_RECORD();
            }
        }
        LEAVE(Jump);
#undef END_FUNCTION_NEXT
#undef END_FUNCTION_THROUGH
#undef END_FUNCTION_PAST_ELSE
#undef END_BODY
#undef PASS_RECORD
#undef MAY_END_BODY
#undef END_FUNCTION_AT
#undef FOLLOW_ON
#undef ENTER_RECORD
#undef NEXT_OPERATION
#undef AFTER_FUNCTION
#undef PIN_RECORD
sequence:
    if (Continue(entry, house, now, cache->following_entry, cache->following))
        goto next_record;
    LEAVE(Sequence);
jump:
    if (nextstmt == record->end)
        goto sequence;
    if (cache->jumped_to == nextstmt && Continue(entry, house, now, cache->target_entry, cache->target))
        goto next_record;
    LEAVE(Jump);
unresolved: // the record at `entry`, whose variables could not be found
    at.at = entry->record;
    at.entry = entry;
    at.RBHouseN = house;
    at.generation = now;
    return Outcome::FallBack;
#undef LEAVE
}

// The statement loop's work between two statements. Returns where to go on, which an interrupt may have changed.
Text RBTail(Text next)
{
    nextstmt = next;
    FinishStatement();
    if constexpr (kEdition.has_core1_stack_guard) {
        if (Core1StackGuardWord != kCore1StackGuard) [[unlikely]]
            error("CPU2 Stack overflow");
    }
    return nextstmt;
}

} // namespace

} // namespace stream

using namespace stream;

namespace {

// RunStream's way through the records from `at`. kRan: the record at `at` has run already, to `outcome`, as
// ExecuteBody runs a FUNCTION's first record itself.
template <bool kRan>
[[gnu::always_inline]] inline Text StreamLoop(Position& at, Outcome outcome)
{
    bool first = !kRan;
    bool by_handler = true; // the statement before ran by its handler, which may have done anything
    if constexpr (kRan)
        goto ran;
    for (;;) {
        at.entry = &CacheOf(at.at);
        if (!first && !by_handler && at.entry->operations && --at.RBHouseN != 0) [[likely]] {
            // Between two compiled statements only the temporary memory needs the statement loop's care at once;
            // the break key, interrupts and the debugger are served at every few.
            if (g_TempMemoryIsChanged)
                ClearTempMemory();
        } else if (!first) {
            at.RBHouseN = kQuietStatements;
            at.generation.stale = true; // an interrupt routine may begin
            const Text start = at.entry->start;
            const Text next = RBTail(start);
            if (next != start) [[unlikely]] { // an interrupt routine
                if (!(at.at = RBFind(next)))
                    return next;
                first = true;
                continue;
            }
            if (TextPathWanted()) [[unlikely]]
                return start;
        }
        first = false;
        if ((at.entry->flags & 0xFF) == kEndRecord)
            return at.entry->start;
        if (at.entry->flags & kStartsLine)
            NoteLine(at.entry->start);

        nextstmt = at.entry->end;
        outcome = Outcome::FallBack;
        if (at.entry->operations)
            outcome = RBRun(at); // which may go on to later records
    ran: __attribute__((unused));
        if (outcome == Outcome::Ended) {
            ++RBCode;
            if (at.entry->command >= 0)
                CountCommand(at.entry->command);
            return kEmptyText;
        }
        const Text end = at.entry->end;
        by_handler = outcome == Outcome::FallBack;
        if (by_handler) {
            at.generation.stale = true;
            ++RBRan;
            nextstmt = end;
            // A GOTO, GOSUB, ON or IF run here changes nothing that the statement loop must see to before the next one.
            if (RBJumpToLine(*at.entry) || RBRunKept(*at.entry))
                by_handler = false;
            else
                DispatchStatement(at.entry->start + at.entry->command_offset);
        } else {
            ++RBCode;
            if (at.entry->command >= 0)
                CountCommand(at.entry->command); // so that a profile does not depend on what was compiled
        }
        // What ran may have run other records, which may have taken this one's cache.
        RecordCache* entry = at.entry;
        if (entry->record != at.at) [[unlikely]]
            entry = &CacheOf(at.at);
        if (nextstmt == end) {
            at.at = entry->following;
            continue;
        }
        if (entry->jumped_to == nextstmt && entry->target) {
            at.at = entry->target;
            continue;
        }
        // The end of a FUNCTION's body has no record.
        if (nextstmt != kEmptyText && (at.at = RBFind(nextstmt))) {
            entry->jumped_to = nextstmt;
            entry->target = at.at;
            entry->target_entry = EntryFor(at.at);
            continue;
        }
        const Text target = nextstmt;
        at.RBHouseN = kQuietStatements;
        at.generation.stale = true;
        const Text next = RBTail(target);
        if (next == target || !(at.at = RBFind(next)))
            return next;
        first = true;
    }
}

// ExecuteBody's ways into the loop, apart, so that its own way keeps to a small frame.
[[gnu::noinline]] Text StreamLoopFrom(Position& at)
{
    return StreamLoop<false>(at, Outcome::FallBack);
}

[[gnu::noinline]] Text StreamLoopAfter(Position& at, Outcome outcome)
{
    return StreamLoop<true>(at, outcome);
}

} // namespace

// On a cache line of its own, so that the loop that runs compiled code keeps its speed whatever the linker places
// before it: without this, code added elsewhere in the core moved it by a few bytes and cost up to 14 %.
[[gnu::aligned(64)]] Text RunStream(Text p)
{
    RBSplice = nullptr; // an error may have left a spliced call without coming back; none is running here
    if (TextPathWanted())
        return p;
    Position at{.at = RBFind(p), .entry = nullptr};
    if (!at.at)
        return p;
    return StreamLoop<false>(at, Outcome::FallBack);
}

// A FUNCTION's body for a call that compiled code makes (statement_loop.h), its first record found. Its commonest way,
// a body that runs compiled to its END FUNCTION, goes here without RunStream's loop or the statement loop's frame,
// which cost every call; whatever else becomes of the first chain goes on in that loop as RunStream would have gone
// on, and what the records hand back in the statement loop.
[[gnu::aligned(64)]] void ExecuteBody(Text body)
{
    if constexpr (kEdition.has_compiler) {
        if (const uint8_t* const record = RBFindBody(body)) {
            RBSplice = nullptr;
            if (TextPathWanted()) [[unlikely]]
                return ExecuteProgram(body);
            const int callers_depth = ExecDepth++;
            Position at{.at = record, .entry = &CacheOf(record)};
            Text p;
            if (!at.entry->operations || (at.entry->flags & 0xFF) == kEndRecord) [[unlikely]] {
                p = StreamLoopFrom(at);
            } else {
                if (at.entry->flags & kStartsLine)
                    NoteLine(at.entry->start);
                nextstmt = at.entry->end;
                const Outcome outcome = RBRun(at);
                if (outcome == Outcome::Ended) [[likely]] {
                    // Counted as compiled, as RunStream counts it; nothing was due, so no profile is being taken.
                    ++RBCode;
                    ExecDepth = callers_depth;
                    return;
                }
                p = StreamLoopAfter(at, outcome);
            }
            ExecDepth = callers_depth;
            if (p[0] == 0 && p[1] == 0) // the body's end, as ExecuteProgram sees it
                return;
            // What the records handed back, which ExecuteProgram's stream gives straight back to it as it stands.
            return ExecuteProgram(p);
        }
    }
    ExecuteProgram(body);
}

} // namespace fw
