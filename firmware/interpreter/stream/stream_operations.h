// The operations of compiled code that are more than a few instructions: checks under SHADOW, calls, built-in
// functions, spliced handlers and array elements. Firmware thread only.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/stream/stream_records.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/value.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/jumps.h"

#pragma GCC visibility push(hidden)

namespace fw::stream {

// SHADOW: the text evaluator must agree with the compiled value, bit for bit, and with the compiled truth.
void RBShadow(Text text, Value compiled);
void RBShadowCond(Text text, Value compiled);

// Whether the default type breaks what the compiler assumed: that a parameter without a type of its own is a number.
inline bool RBDefaultBad()
{
    return !(DefaultType & kTypeNumber);
}

// The bytes of a call's words from its routine word on: a word more for each element passed. The bits are counted by
// a table of each byte's, as a processor without an instruction for it would otherwise call a library routine at
// every call.
inline constexpr auto kBitsOfByte = [] {
    std::array<uint8_t, 256> bits{};
    for (int i = 1; i < 256; ++i)
        bits[i] = static_cast<uint8_t>((i & 1) + bits[i >> 1]);
    return bits;
}();

inline int CallWordsSize(const uint8_t* words)
{
    const unsigned elements = Read<uint16_t>(words + 6);
    return 8 + 2 * (kBitsOfByte[elements & 0xFF] + kBitsOfByte[elements >> 8]);
}

// A user FUNCTION or SUB called with the values that the code has worked out, `words` at the call's routine word.
Value RBCallFun(const uint8_t* words, const Slot* values, int count, void* const* bound);
void RBCallSub(Text call, const uint8_t* words, const Slot* values, int count, void* const* bound);
// A user SUB called as the statement loop calls it, its arguments read from the text of the call at `call`.
void RBCallSubText(Text call, int sub);

// After a FUNCTION call that made or erased variables of the statement's level: the variables of the statement, found
// again.
void RBRebind(RecordCache& record);

Slot RBFn(Function function, Slot x);

// The values of the spliced function or command whose handler runs, or null.
extern const Slot* RBSplice;

// A built-in function whose handler reads the values at `values` from its placeholders in `text`, `word` and `head` the
// operation's first two words; or, where `word` is StringFunction's, the function worked out by RBStringFunction.
Slot RBFnSpliceRun(uint16_t word, uint16_t head, Text text, const Slot* values);

// The string functions that the executor works out itself, as their handlers would from the same values: the text of
// a SpliceFunction whose form DirectStringFunction accepts. Errors are raised as the handler raises them.
bool DirectStringFunction(const uint16_t* words, int left);

// A command whose handler reads the values at `values` from its placeholders in `text`, as if they were its own.
void RBSpliceCmd(int command, Text token, Text end, Text text, const Slot* values);

inline constexpr int kOnCommand = GetCommandValue("On");

// What a statement without code is to the executor, worked out once for its record: an ON ... GOTO or GOSUB whose
// selector reads variables, numbers and operators alone, so that it can call no FUNCTION; an IF whose condition is
// such and that jumps to a line number; or anything else.
enum SelectorForm : uint8_t { kPlainSelector = 1, kJumpingIf, kOtherSelector };

// The string operator `op` on the two strings on the stack down from `top`, whose result replaces them: an address for
// "+", else the truth. Out of line, as the executor's registers fare better without it.
void RBOpStr(Operator op, Slot* top);

// GOTO or GOSUB to a line number, as its handler runs it, the line found once for the record. False, with nothing
// done, where the handler must run it: another statement, the call stack full, or a target that is not a line number.
bool RBJumpToLine(RecordCache& entry);
// The same for a record that RBJumpToLine has taken before, its line found, where the call stack has room.
void RBTakeLineJump(RecordCache& entry);

// Where the arguments of a record's command begin, as the statement loop hands them to its handler.
inline Text RBCommandLine(const RecordCache& entry)
{
    return SkipSpaces(entry.token + kCommandTokenSize);
}

// What a record's statement is to the executor, worked out once for each record that takes a cache entry.
SelectorForm RBSelectorForm(const RecordCache& entry);

// Whether an ON ... GOTO or GOSUB has a plain selector and the list that its first run kept, or an IF a plain
// condition and a line number after its THEN or GOTO, so that RBRunHandler runs it as the statement loop would and
// nothing but that selector or condition is evaluated: the statement only jumps, running no other.
[[gnu::always_inline]] inline bool RBHandlerKept(RecordCache& entry)
{
    if (!entry.selector) [[unlikely]]
        entry.selector = RBSelectorForm(entry);
    if (entry.selector == kPlainSelector)
        return OnListKept(RBCommandLine(entry));
    return entry.selector == kJumpingIf;
}
void RBRunHandler(const RecordCache& entry);

// The record of a statement that an ON or IF led to: the stream's index is asked once for each, as the targets of one
// statement take turns.
const uint8_t* RBOnTarget(Text statement);
void ForgetOnTargets(); // at every mapping of the stream

// RBRunHandler where RBHandlerKept allows; false, with nothing done, elsewhere.
inline bool RBRunKept(RecordCache& entry)
{
    if (!RBHandlerKept(entry))
        return false;
    RBRunHandler(entry);
    return true;
}

// The element of a one-dimensional numeric array at an index that the code has not checked yet: within the bounds
// here, every other case where the index check and ElementAt report what is wrong, in the order that the operations
// Index and Element would.
uint8_t* RBElementOfOneChecked(VarSlot& array, int64_t index);
[[gnu::always_inline]] inline uint8_t* RBElementOfOne(VarSlot& array, int64_t index)
{
    const int64_t base = g_OptionBase;
    const uint64_t offset = static_cast<uint64_t>(index - base);
    if (array.dims[1] == 0 && array.dims[0] > 0 && offset <= static_cast<uint64_t>(array.dims[0] - base)) [[likely]]
        return array.value.p + offset * sizeof(int64_t);
    return RBElementOfOneChecked(array, index);
}

// The same for a two-dimensional array, from indices that the code may not have checked yet.
uint8_t* RBElementOfTwoChecked(VarSlot& array, int64_t first, int64_t second);
[[gnu::always_inline]] inline uint8_t* RBElementOfTwo(VarSlot& array, int64_t first, int64_t second)
{
    const int64_t base = g_OptionBase;
    const uint64_t column = static_cast<uint64_t>(first - base);
    const uint64_t row = static_cast<uint64_t>(second - base);
    const int64_t columns = array.dims[0];
    if (array.dims[2] == 0 && array.dims[1] > 0 && columns > 0 && column <= static_cast<uint64_t>(columns - base) &&
        row <= static_cast<uint64_t>(array.dims[1] - base)) [[likely]]
        return array.value.p + (row * static_cast<uint64_t>(columns + 1 - base) + column) * sizeof(int64_t);
    return RBElementOfTwoChecked(array, first, second);
}

// An element of a numeric array: the common cases of one and two indices within the bounds here, every other in
// ElementAt, which reports what is wrong.
uint8_t* RBElementAtAny(VarSlot& array, const Slot* indices, int count);
[[gnu::always_inline]] inline uint8_t* RBElementAt(VarSlot& array, const Slot* indices, int count)
{
    const int64_t base = g_OptionBase;
    if (count == 1 && array.dims[1] == 0 && array.dims[0] > 0) {
        const int64_t index = indices[0].i - base;
        if (index >= 0 && indices[0].i <= array.dims[0])
            return array.value.p + index * sizeof(int64_t);
    } else if (count == 2 && array.dims[2] == 0 && array.dims[1] > 0 && array.dims[0] > 0) {
        const int64_t row = indices[1].i - base;
        const int64_t column = indices[0].i - base;
        if (row >= 0 && column >= 0 && indices[1].i <= array.dims[1] && indices[0].i <= array.dims[0])
            return array.value.p + (row * (array.dims[0] + 1 - base) + column) * sizeof(int64_t);
    }
    return RBElementAtAny(array, indices, count);
}

} // namespace fw::stream

#pragma GCC visibility pop
