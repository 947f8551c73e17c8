// The ways into and out of a SUB's or FUNCTION's level, from the text and from compiled code. Each makes the same
// steps in the same order (the room checked, the arguments worked out in their order, the frame pushed, the locals
// made, the body run, the level left), and each falls back to a fuller one before it has changed anything:
// - the full way (EnterRoutineFully, CallArguments) and the quick call (QuickCall, quick_call.h), which read a call's
//   arguments from the text; RunFunction and DefinedSub choose between them;
// - the compiled calls' lean way (LeanShape, LeanRoom, RunLeanFunction, EnterLeanSub), a call of numbers whose frame is
//   ready, and the places that keep its shape (DefinedFunFrom, DefinedSubFrom, at the end of the file);
// - the text's placed ways (PlacedList, RunPlacedFunction, RunPlacedSub, RunCalledFunction, RunPlacedCalls, chosen by
//   RunLeanText), a call read from the text at a recursion's depth whose arguments' places were noted.
// The lean and placed ways share the making of a level (MakeLeanLevel) and the rest of a FUNCTION's call
// (RunMadeLevel). A FUNCTION's body read as text is run by the way that its layout notes (RunFunctionBody): the
// statement loop, or for a body of one statement and its END FUNCTION, the loop's way for such a body.

#include "firmware/interpreter/calls/calls.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/csub_calls.h"
#include "firmware/interpreter/calls/parameters.h"
#include "firmware/interpreter/calls/quick_call.h"
#include "firmware/interpreter/calls/ready_frame.h"
#include "firmware/interpreter/calls/routine_layout.h"
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/stack_guard.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/declarations.h"

namespace fw {
namespace {

// What a FUNCTION's body changes, and the statement that called it still needs.
struct CallerState {
    Text arguments = cmdline;
    Text next = nextstmt;
    Text line = CurrentLinePtr;
    Text token_position = CmdTokenPtr;
    int token = cmdtoken;
    int struct_type = g_StructArg;
    bool in_call_setup = DefinedSubFunMem;

    void Restore() const
    {
        cmdline = arguments;
        nextstmt = next;
        CurrentLinePtr = line;
        CmdTokenPtr = token_position;
        cmdtoken = token;
        g_StructArg = struct_type;
        DefinedSubFunMem = in_call_setup;
    }
};

int FindSubFunText(Text name)
{
    const std::string_view spelling = NameAt(name);
    if (spelling.size() > kMaxNameLength)
        error("Variable name too long");
    const NameIndexEntry* entry = NameFind(spelling, kRoutineKinds);
    return entry ? static_cast<int>(entry->value) : -1;
}

// CheckRoomForCall's way at the prompt, or where the calls are nested too deep.
[[gnu::noinline]] void CheckRoomForCallFully()
{
    if (!CurrentLinePtr && g_LocalIndex == 0) {
        // At the prompt: drop what a program that stopped inside a routine has left.
        ClearVars(1);
        gosubindex = 0;
    }
    if (gosubindex >= kMaxCallDepth)
        error("Too many nested SUB/FUN");
}

[[gnu::always_inline]] inline void CheckRoomForCall()
{
    TestStackOverflow();
    if ((!CurrentLinePtr && g_LocalIndex == 0) || gosubindex >= kMaxCallDepth) [[unlikely]]
        CheckRoomForCallFully();
}

// Evaluates the arguments (at `p`, or given as values) as CallArguments does, pushes the frame and makes the
// parameters, and with `result` a FUNCTION's result where CallArguments::Bind can make it, which it gives. A FUNCTION
// that gives a string gets `string_result`, a block of the caller's level. Not inlined, so that the arguments' storage
// is gone when the body runs.
template <typename Source>
[[gnu::noinline]] VarSlot* EnterRoutineFully(const RoutineLayout& layout, Source&& source, Text return_to,
                                             uint8_t** string_result, bool result)
{
    const CallArguments arguments(layout, source);
    if (string_result)
        *string_result = GetTempStrMemory();
    PushCallFrame(return_to, layout.definition);
    DefinedSubFunMem = true;
    return arguments.Bind(result);
}

// The same where QuickCall has read arguments that ran code but cannot make the locals from them, or cannot read an
// argument behind them: the full way takes what it has read, and reads the rest.
[[gnu::noinline]] VarSlot* EnterRoutinePartly(const RoutineLayout& layout, const QuickCall& read, Text& p,
                                              Text return_to, uint8_t** string_result, bool result)
{
    const CallArguments arguments(layout, read, p);
    if (string_result)
        *string_result = GetTempStrMemory();
    PushCallFrame(return_to, layout.definition);
    DefinedSubFunMem = true;
    return arguments.Bind(result);
}

// The same, the short way where QuickCall takes the arguments: its records are small enough to stay while the body
// runs.
// `found`: as QuickCall::Read takes it.
template <typename Source>
[[gnu::always_inline]] inline VarSlot* EnterRoutine(const RoutineLayout& layout, Source&& source, Text return_to,
                                                    uint8_t** string_result, bool result = false,
                                                    QuickList* found = nullptr)
{
    CheckRoomForCall();
    if (layout.quick_parameters) {
        QuickCall quick;
        bool quickly;
        if constexpr (std::is_same_v<Source, Text&>)
            quickly = quick.Read(layout, source, result, found);
        else
            quickly = quick.Take(layout, source, result);
        if (quickly) {
            if constexpr (std::is_same_v<Source, Text&>) {
                if (!quick.Ready()) [[unlikely]]
                    return EnterRoutinePartly(layout, quick, source, return_to, string_result, result);
            }
            if (string_result)
                *string_result = GetTempStrMemory();
            PushCallFrame(return_to, layout.definition);
            DefinedSubFunMem = true;
            if constexpr (std::is_same_v<Source, Text&>)
                return quick.Bind();
            else
                return quick.BindTaken();
        }
    }
    return EnterRoutineFully(layout, source, return_to, string_result, result);
}

bool ReturnsString(const RoutineLayout& layout)
{
    if (layout.result.type)
        return layout.result.type & kTypeString;
    return layout.suffix ? layout.suffix == '$' : DefaultType == kTypeString;
}

// The result variable: `made` where EnterRoutine has made it already.
Variable DeclareResult(const RoutineLayout& layout, VarSlot* made, uint8_t* string_result)
{
    if (made)
        return {.data = &made->value,
                .slot = made,
                .type = static_cast<uint8_t>(made->ValueType()),
                .found_at = g_RetiredStorage};
    if (string_result) {
        if (VarSlot* const shared = MakeStringResult(layout, string_result))
            return {.data = string_result,
                    .slot = shared,
                    .type = kTypeString,
                    .size = shared->size,
                    .found_at = g_RetiredStorage};
    }
    const Text bounds = layout.result_bounds;
    const std::string_view bounds_text = bounds ? TextView(bounds, getclosebracket(bounds) + 1) : std::string_view();
    Variable result = DeclareLocal(layout, layout.result, kAllowSubName, bounds_text);
    if (string_result) {
        ShareStorage(*result.slot, string_result, *result.slot);
        result.data = string_result;
    }
    return result;
}

// A structure or an array must outlast the locals, so it moves to temporary memory of the caller's level.
Value CopyResultToCaller(VarSlot& result)
{
    const int count = result.ElementCount();
    const int size = count * result.ElementSize();
    const bool in_call_setup = std::exchange(DefinedSubFunMem, true); // lack of memory must take the frame back
    void* copy = GetTempMainMemory(size);
    DefinedSubFunMem = in_call_setup;
    g_StrTmpLocalIndex[g_StrTmpIndex - 1] = g_LocalIndex - 1;
    std::memcpy(copy, result.Data(), size);

    if (result.IsArray())
        g_FunReturnArrayCount = count;
    else
        g_ExprStructType = result.size;
    return {.s = static_cast<const uint8_t*>(copy), .type = result.ValueType()};
}

// The body never came back to its END FUNCTION: it ran another program to its end, or off the end of this one.
[[noreturn]] void EndProgramInsideCall()
{
    cmdline = kEmptyText;
    do_end(true);
    ReturnToPrompt();
}

// Makes the locals of a level that a lean way makes, `local_at(k)` giving the k-th (a FUNCTION's result last), and
// gives the last: by the followed way where `follow`; with `kChunksMade` where the caller has found their slots'
// chunks made.
// `blocks` where a string's copy has a block of its own, as MakeQuickLocals takes it; such a level is never followed.
template <bool kChunksMade = false, typename Locals>
[[gnu::always_inline]] inline VarSlot* MakeLeanLevel(const RoutineLayout& layout, const ReadyFrame& frame, int total,
                                                     const Locals& local_at, bool follow, bool blocks = false)
{
    if (follow) {
        VarSlot* const result = quick_bind::MakeQuickLocals<true, Locals, kChunksMade>(frame, total, local_at);
        SymNoteCallMade(layout.following, g_LocalIndex);
        return result;
    }
    return quick_bind::MakeQuickLocals<false, Locals, kChunksMade>(frame, total, local_at, blocks);
}

// The rest of a FUNCTION's call once the lean ways have made its level, whose last local is the result: the body run,
// as a text's with `kText`, the caller's state put back, the result loaded and the level left.
template <bool kText>
[[gnu::always_inline]] inline Value RunMadeLevel(const RoutineLayout& layout, int index, const CallerState& caller,
                                                 VarSlot& result)
{
    EnterLocalFrame(index);
    const int depth = gosubindex;
    DefinedSubFunMem = false;

    if constexpr (kText)
        RunFunctionBody(layout.body, index, layout.body_kind);
    else
        ExecuteBody(layout.body);
    if (gosubindex != depth) [[unlikely]]
        EndProgramInsideCall();

    caller.Restore();
    g_FunReturnArrayCount = 0;
    const Value value = LoadValue(&result.value, result.ValueType());
    PopFunctionFrame();
    return value;
}

// The ready frame of a FUNCTION whose parameters and result are numbers, called from compiled code with every argument
// given as a number of its parameter's type or as a variable of that type, where the call is made the lean way:
// nothing that the full way would first do differently (a profile, the prompt's clearing, a local chunk to make, no
// room). `fresh` where the first parameter's name has no local yet, so that the level may be followed; at every depth
// of a recursion it has one. Null for the full way. Reads and changes nothing, so that the full way starts from the
// same state. Its tests are of two kinds: those of the call's shape and the frame (LeanShape), which a call's place
// keeps, and those of what may change from one call to the next (LeanRoom). `kResult` for a FUNCTION's call, whose
// result is a local of the frame too; a SUB's call has only its parameters.
template <bool kResult = true>
[[gnu::always_inline]] inline const ReadyFrame* LeanShape(const RoutineLayout& layout, const CompiledArguments& given)
{
    if (!layout.quick_parameters || (kResult ? !layout.result.is_scalar : layout.is_csub) ||
        given.count != layout.parameter_count || given.count == 0 || given.elements)
        return nullptr;
    const ReadyFrame* const frame = KeptReadyFrame(layout, kResult);
    if (!frame || frame->strings || ((given.floats ^ frame->float_parameters) & ~given.references) != 0)
        return nullptr;
    return frame;
}

// Whether a lean way can make a level of `total` locals from the next free slot on, as the quick call would make it:
// the names bound and no text's locals, room in the table, no local of a deeper level in the way, and the chunks of
// the first and last slots made.
[[gnu::always_inline]] inline bool LevelHasRoom(int total)
{
    const int first = g_Localvarcnt;
    const int end = first + total;
    return SymBindings && SymTextLocals == 0 && end < maxlocalvars &&
           (first == 0 || g_slotrec[first - 1]->level <= g_LocalIndex) &&
           g_varmem.local[static_cast<unsigned>(first) / kSlotsPerChunk] &&
           g_varmem.local[static_cast<unsigned>(end - 1) / kSlotsPerChunk];
}

template <bool kResult = true>
[[gnu::always_inline]] inline bool LeanRoom(const ReadyFrame& frame, const void* words, int count,
                                            unsigned references, bool& fresh)
{
    if (g_option_profiling || !CurrentLinePtr || !LevelHasRoom(count + kResult))
        return false;
    for (; references != 0; references &= references - 1) {
        const int i = std::countr_zero(references);
        uint64_t word;
        std::memcpy(&word, static_cast<const uint8_t*>(words) + i * sizeof(uint64_t), sizeof word);
        if (reinterpret_cast<const VarSlot*>(word)->ValueType() != (frame.locals[i].header.type & kValueTypeMask))
            return false;
    }
    fresh = SymBindings[frame.locals[0].canon].local == kNoSlot;
    return true;
}

[[gnu::always_inline]] inline const ReadyFrame* LeanFrame(const RoutineLayout& layout, const CompiledArguments& given,
                                                          bool& fresh)
{
    const ReadyFrame* const frame = LeanShape(layout, given);
    return frame && LeanRoom(*frame, given.words, given.count, given.references, fresh) ? frame : nullptr;
}

// A compiled call's place where LeanShape found its call's shape and the routine's frame to be the lean way's: the
// shape (the routine, the count of its arguments and which are floats and which variables), and the frame, which
// stands while its serial does and the program, the bindings' names and OPTION DEFAULT are those that it was worked
// out for. A call from there of the same shape then tests only LeanRoom's; the routine's layout has been read while
// the frame stands, as a program's layouts are forgotten only with a new generation of the program. A frame worked
// out with nothing kept has no serial, and is never kept here.
struct LeanPlace {
    const void* place;
    const ReadyFrame* frame;
    uint32_t serial;
    uint32_t kinds;
    int32_t index;
    int32_t count;

    bool Holds(const void* at, int routine, int given, uint32_t given_kinds) const
    {
        return place == at && kinds == given_kinds && index == routine && count == given;
    }
};
constexpr int kLeanPlaces = 64;
std::array<LeanPlace, kLeanPlaces> lean_places{};

LeanPlace& LeanPlaceFor(const void* place)
{
    return lean_places[static_cast<uint32_t>(reinterpret_cast<uintptr_t>(place) * 0x9E3779B1u) >> 26];
}
static_assert(kLeanPlaces == 1 << (32 - 26));

// RunFunction's compiled way for such a call: the same steps in the same order, with what LeanFrame has found left
// out of them. A way of its own for a level that may be followed, so that a recursion's carries none of its registers.
// The arguments come as CompiledArguments' words, count and references, in registers, so that a call from a kept
// place reaches it by a jump. `kText` for a call read from the text whose arguments are calls (RunCalledFunction),
// which has checked the room before it ran them, as the quick call does, and whose body is a text's.
template <bool kFresh, bool kText = false>
[[gnu::noinline]] Value RunLeanFunction(const RoutineLayout& layout, const ReadyFrame& frame, int index,
                                        const void* given_words, int parameters, unsigned references)
{
    const CallerState caller;
    if constexpr (!kText)
        CheckRoomForCall();
    PushCallFrame(nullptr, layout.definition);
    DefinedSubFunMem = true;
    const bool follow = SymStartCall(layout.following) && kFresh;
    const auto* const words = static_cast<const uint8_t*>(given_words);
    const auto local_at = [&](int k) __attribute__((always_inline)) -> QuickCall::Local {
        if (k == parameters)
            return {.value = 0, .head = frame.result_head};
        return quick_bind::TakenLocal(frame, words, references, k);
    };
    // LeanRoom, or the text's lean test, has found the chunks of the locals' slots made.
    VarSlot* const result = MakeLeanLevel<true>(layout, frame, parameters + 1, local_at, follow);
    return RunMadeLevel<kText>(layout, index, caller, *result);
}

// DefinedSubWith's way for a SUB's call that LeanShape<false> and LeanRoom<false> have found to be a lean one: the
// same steps in the same order as the quick call's, without the ways of strings, conversions and the full way. Without
// a profile, which LeanRoom has found off, CountUserCommand counts nothing. Of six arguments, so that they all come in
// registers and its callers reach it by a jump.
template <bool kFresh>
[[gnu::noinline]] void EnterLeanSub(Text call, const ReadyFrame& frame, int index, const void* given_words,
                                    int parameters, unsigned references)
{
    const RoutineLayout& layout = g_RoutineLayouts[index];
    cmdline = call;
    CheckRoomForCall();
    PushCallFrame(nextstmt, layout.definition);
    DefinedSubFunMem = true;
    const bool follow = SymStartCall(layout.following) && kFresh;
    const auto* const words = static_cast<const uint8_t*>(given_words);
    const auto local_at = [&](int k) __attribute__((always_inline)) -> QuickCall::Local {
        return quick_bind::TakenLocal(frame, words, references, k);
    };
    // LeanRoom has found the chunks of the locals' slots made.
    MakeLeanLevel<true>(layout, frame, parameters, local_at, follow);
    EnterLocalFrame(index);
    DefinedSubFunMem = false;
    nextstmt = layout.body;
}

// A SUB's level made from its arguments at `p` by the quick call or the full way, and its body begun. `found`: as
// QuickCall::Read takes it.
[[gnu::always_inline]] inline void EnterSubAt(const RoutineLayout& layout, int index, Text& p,
                                              QuickList* found = nullptr)
{
    EnterRoutine(layout, p, nextstmt, nullptr, false, found);
    EnterLocalFrame(index);
    DefinedSubFunMem = false;
    nextstmt = layout.body;
}

// The same out of line.
[[gnu::noinline]] void EnterSubFrom(const RoutineLayout& layout, int index, Text p, QuickList* found)
{
    EnterSubAt(layout, index, p, found);
}

inline void RunPlacedSub(const RoutineLayout& layout, int index, QuickList& list, Text p);

} // namespace

int g_FunReturnArrayCount = 0;
bool DefinedSubFunMem = false;

int FindSubFun(Text name, bool function)
{
    return FindSubFun(BindingAt(name), name, function);
}

int FindSubFun(SymbolBinding* binding, Text name, bool function)
{
    if (binding && binding->routine == kRoutineUnknown)
        binding->routine = FindSubFunText(name);
    const int index = binding ? binding->routine : FindSubFunText(name);
    return index >= 0 && IsFunction(index) == function ? index : -1;
}

void DefinedSub(Text call, int index)
{
    const RoutineLayout& layout = LayoutOf(index);
    Text p = SkipName(SkipSpaces(call));
    if (IsTypeSuffix(*p))
        error("Type specification");
    p = SkipSpaces(p);
    if (*p == '(')
        checkend(getclosebracket(p) + 1);

    if (layout.is_csub) {
        CallCFunction(layout.definition, p, layout.list, CurrentLinePtr);
        g_TempMemoryIsChanged = true;
        return;
    }
    // Not at the prompt, where the room's check may clear what the list was kept for.
    QuickList* const list = layout.quick_parameters && CurrentLinePtr ? quick_read::quick_lists.Find(p) : nullptr;
    if (list && list->lean_serial != 0 && list->bindings == SymBindGenG)
        return RunPlacedSub(layout, index, *list, p);
    // Out of line, so that the way above needs none of its registers.
    EnterSubFrom(layout, index, p, list);
}

// The part of a FUNCTION call after its name: the arguments, from text or given, the body and the result. `kNumber`
// where the result is a numeric scalar (RoutineLayout's `result.is_scalar`, of a numeric type), which then needs none
// of the ways of strings, structures and arrays.
// `kCompiledBody` where the body is run as compiled code calls it; a call read from the text whose arguments have been
// worked out (RunCalledFunction) runs it as a text's.
// `found`: the list kept for a text's arguments, as QuickCall::Read takes it.
template <bool kNumber, typename Source,
          bool kCompiledBody = std::is_same_v<std::remove_cvref_t<Source>, CompiledArguments>>
Value RunFunction(const RoutineLayout& layout, int index, Source&& source, QuickList* found = nullptr)
{
    const CallerState caller;
    uint8_t* string_result = nullptr;
    VarSlot* const made = EnterRoutine(layout, source, nullptr,
                                       !kNumber && ReturnsString(layout) ? &string_result : nullptr, true, found);
    const Variable result = kNumber && made ? Variable{.data = &made->value,
                                                       .slot = made,
                                                       .type = static_cast<uint8_t>(made->ValueType()),
                                                       .found_at = g_RetiredStorage}
                                            : DeclareResult(layout, made, string_result);
    EnterLocalFrame(index);
    const int depth = gosubindex;
    DefinedSubFunMem = false;

    if constexpr (kCompiledBody)
        ExecuteBody(layout.body); // called from compiled code, whose records may well run the body
    else
        RunFunctionBody(layout.body, index, layout.body_kind);
    if (gosubindex != depth) [[unlikely]]
        EndProgramInsideCall();

    caller.Restore();
    g_FunReturnArrayCount = 0;
    const bool is_compound = !kNumber && (layout.result_bounds || result.type == kTypeStruct);
    const Value value = is_compound ? CopyResultToCaller(*result.slot) : LoadValue(result.data, result.type);
    // Compiled, the pop stays a call: inline, the registers that it takes cost the way in more than it saves.
    if constexpr (std::is_same_v<std::remove_cvref_t<Source>, CompiledArguments>)
        PopCallFrame();
    else
        PopFunctionFrame();
    return value;
}

void DefinedSubWith(Text call, int index, const CompiledArguments& arguments)
{
    const RoutineLayout& layout = LayoutOf(index);
    cmdline = call;
    CountUserCommand(index);
    EnterRoutine(layout, arguments, nextstmt, nullptr);
    EnterLocalFrame(index);
    DefinedSubFunMem = false;
    nextstmt = layout.body;
}

Text LoneCallAt(Text start, LoneCall& call)
{
    if (!IsSymbolReference(*start))
        return nullptr;
    const Text suffix = start + SymbolReferenceSize(*start);
    const bool suffixed = SuffixType(*suffix) != 0;
    const Text bracket = suffix + suffixed;
    if (*bracket != '(')
        return nullptr;
    const SymbolBinding* const binding = BindingAt(start);
    if (!binding || binding->routine < 0 || !IsFunction(binding->routine))
        return nullptr;
    Text q = bracket;
    do
        q = skipexpression(q + 1);
    while (*q == ',');
    if (*q != ')')
        return nullptr;
    const Text end = SkipSpaces(q + 1);
    if (end - start > UINT8_MAX)
        return nullptr;
    call = {.routine = binding->routine,
            .suffix = suffixed ? *suffix : uint8_t{0},
            .bracket = static_cast<uint8_t>(bracket - start)};
    return end;
}

Value DefinedFun(Text& p, int index)
{
    p = SkipName(p);
    const uint8_t suffix = IsTypeSuffix(*p) ? *p++ : 0;
    p = SkipSpaces(p);
    return DefinedFunAt(p, suffix, index);
}

namespace {

// The first call of a routine reads its layout, apart from the others' way, which then needs no registers saved.
[[gnu::noinline]] Value FirstCallAt(Text& p, uint8_t suffix, int index)
{
    const int array_count = std::exchange(g_FunReturnArrayCount, 0);
    LayoutOf(index);
    g_FunReturnArrayCount = array_count;
    return DefinedFunAt(p, suffix, index);
}

} // namespace

namespace {

// The list at `p` where a FUNCTION of a numeric result called as text takes its placed way (RunPlacedFunction): the
// list is one that it takes (QuickList::lean_serial) and is read at a level that the frame of its places made, as at a
// recursion's every depth, with nothing that the quick call would first do otherwise (no profile, the locals' chunks
// there and room for them). Else null, for RunFunction. Reads and changes nothing, so that RunFunction starts from the
// same state.
// `kResult` for a FUNCTION's list, whose result is a local of the level too; a SUB's call (RunPlacedSub) has only its
// parameters. With `calls`, a FUNCTION's list of calls (QuickList::lean_calls) whose places are noted fails only the
// test of the layout's tag, so that the call's way can then take it (RunPlacedCalls) once it has found the rest that
// a list of calls needs: `calls` is set then, and the room, which the calls may change, is looked at once they have
// run.
template <bool kResult = true>
[[gnu::always_inline]] inline QuickList* PlacedList(const RoutineLayout& layout, QuickList* list,
                                                    bool* calls = nullptr)
{
    // The level first, which is what a call from a level of another frame's making, or of locals made since, fails.
    if (list->lean_serial == 0 || !SymLevelMadeBy(list->places_frame))
        return nullptr;
    const ReadyFrame& frame = *list->frame;
    // A SUB's list may give strings their arguments (Stringed), a FUNCTION's only numbers.
    constexpr uintptr_t kTags = kResult ? 2 : 6;
    if ((reinterpret_cast<uintptr_t>(list->layout) & ~kTags) != reinterpret_cast<uintptr_t>(&layout)) {
        // Only a list of calls has its places noted with this tag.
        if (calls && list->layout == quick_read::Evaluated(layout) && frame.serial == list->lean_serial &&
            frame.default_type == DefaultType && !g_option_profiling)
            *calls = true;
        return nullptr;
    }
    if (frame.serial != list->lean_serial || frame.default_type != DefaultType || g_option_profiling ||
        !LevelHasRoom(list->count + kResult))
        return nullptr;
    return list;
}

// RunFunction's way for such a call, as RunLeanFunction makes a compiled one: the room checked, the arguments that
// need an operator or a conversion worked out as the quick call works them out, then the frame pushed, the level's
// following asked for and each local made from its argument as it is read, the body run, the caller's state put back,
// the result loaded and the level left, in the order of the quick call's steps. A way of its own for a level that may
// be followed, as RunLeanFunction has.
// With `kResult` false, the same for a SUB's call read from the text, whose list a BYREF parameter may take a placed
// variable of its own type from, referred to as the quick call refers to it: the level made and the SUB's body begun as
// DefinedSub begins it, nothing returned. With `kStrings`, a SUB's list that gives string parameters their arguments,
// each taken as the quick call takes it (QuickCall::TakeString): the copies' blocks taken once the frame is pushed, in
// their order, and a level with a copy never followed, as the quick call has it. Where an argument's form no longer
// holds, the quick call reads the list.
template <bool kFresh, bool kResult = true, bool kStrings = false>
[[gnu::noinline]] Value RunPlacedFunction(const RoutineLayout& layout, int index, QuickList& list, Text& p)
{
    // A SUB's body runs on from the statement loop, which needs none of it put back.
    struct NoCallerState {};
    const std::conditional_t<kResult, CallerState, NoCallerState> caller;
    CheckRoomForCall();
    const ReadyFrame& frame = *list.frame;
    const int parameters = list.count;
    VarSlot* const* const placed = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    const auto data_at = [placed](uint8_t place) __attribute__((always_inline)) {
        const VarSlot& slot = *placed[place & kPlacedIndex];
        return slot.type & kTypeReference ? static_cast<const void*>(slot.value.p) : &slot.value;
    };
    uint64_t worked_out[kQuickArguments];
    // A SUB's string parameters: a literal, or a local given to a BYVAL parameter or a constant, copied once the frame
    // is pushed, as the quick call copies it; a local given to a parameter passed by reference or by default referred
    // to. Where the quick call would leave one to the full way (a literal under OPTION ESCAPE, a constant given to a
    // BYREF parameter), the quick call reads the list from its start, before anything has been worked out.
    unsigned copies = 0;
    if constexpr (kStrings) {
        for (unsigned rest = list.strings; rest != 0; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            const QuickArgument& argument = list.arguments[i];
            const LocalDeclaration::Passing passing = frame.locals[i].passing;
            if (list.lean[i] == static_cast<uint8_t>(LeanArgument::kStringLiteral)) {
                if (OptionEscape) [[unlikely]] {
                    EnterSubFrom(layout, index, p, &list);
                    return {};
                }
                worked_out[i] = reinterpret_cast<uintptr_t>(p + argument.start + 1);
                copies |= 1u << i;
                continue;
            }
            const VarSlot& slot = *placed[argument.place & kPlacedIndex];
            if (passing == LocalDeclaration::Passing::ByValue || slot.IsConstant()) {
                if (passing == LocalDeclaration::Passing::ByReference) [[unlikely]] {
                    EnterSubFrom(layout, index, p, &list);
                    return {};
                }
                worked_out[i] = reinterpret_cast<uintptr_t>(slot.value.p);
                copies |= 1u << i;
            }
        }
    }
    for (unsigned rest = list.worked_out; rest != 0; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        // As ReadPlaced works it out.
        const QuickArgument& argument = list.arguments[i];
        if (list.lean[i] == static_cast<uint8_t>(LeanArgument::kFloatAndNumber)) {
            // As the operator makes it, which may find it too large.
            const double left = *static_cast<const double*>(data_at(argument.place));
            const double right = std::bit_cast<double>(argument.number_bits);
            const auto op = static_cast<Operator>(argument.token);
            worked_out[i] = std::bit_cast<uint64_t>(
                CheckedFloat(op == Operator::Add ? left + right : op == Operator::Subtract ? left - right : left * right));
            continue;
        }
        const ReadyLocal& ready = frame.locals[i];
        const int type = ready.header.type & kValueTypeMask;
        Value given = argument.Number();
        if (argument.kind == ArgumentPlace::Kind::kFormed) {
            // As ReadPlaced reads it, by its named form, which runs no code: where the form no longer holds, nothing
            // has changed yet, and the quick call reads the list from its start.
            given = quick_read::ReadFormed(p + argument.start);
            uint32_t head = ready.head;
            worked_out[i] = 0;
            if (given.type == 0 || !ScalarArgument(type, LocalDeclaration::Passing::ByValue, Variable{}, given, head,
                                                   worked_out[i])) [[unlikely]] {
                // The quick call reads the list from its start.
                if constexpr (!kResult) {
                    EnterSubFrom(layout, index, p, &list);
                    return {};
                } else {
                    return RunFunction<true>(layout, index, p, &list);
                }
            }
            continue;
        }
        if (argument.kind != ArgumentPlace::Kind::kNumber) {
            const Value left =
                LoadValue(data_at(argument.place), argument.place & kPlacedFloat ? kTypeFloat : kTypeInteger);
            if (argument.kind == ArgumentPlace::Kind::kLoneVariable)
                given = left;
            else if (argument.kind == ArgumentPlace::Kind::kNameAndName)
                given = ApplyOperator(static_cast<Operator>(argument.token), left,
                                      LoadValue(data_at(argument.second.place),
                                                argument.second.place & kPlacedFloat ? kTypeFloat : kTypeInteger));
            else
                given = ApplyOperator(static_cast<Operator>(argument.token), left, given);
        }
        uint32_t head = ready.head;
        worked_out[i] = 0;
        ScalarArgument(type, LocalDeclaration::Passing::ByValue, Variable{}, given, head, worked_out[i]);
    }

    PushCallFrame(kResult ? nullptr : nextstmt, layout.definition);
    DefinedSubFunMem = true;
    if (copies != 0)
        quick_bind::TakeCopyBlocks(list, p, copies, worked_out);
    // A level with a block of its own is not followed, as the quick call has it.
    const bool follow = SymStartCall(layout.following) && kFresh && copies == 0;
    const auto local_at = [&](int k) __attribute__((always_inline)) -> QuickCall::Local {
        if (kResult && k == parameters)
            return {.value = 0, .head = frame.result_head};
        const QuickArgument& argument = list.arguments[k];
        const uint32_t head = frame.locals[k].head;
        if constexpr (kStrings) {
            if (list.strings >> k & 1) {
                if (copies >> k & 1)
                    return {.value = worked_out[k], .head = head};
                const VarSlot& slot = *placed[argument.place & kPlacedIndex];
                return {.value = reinterpret_cast<uintptr_t>(slot.value.p), .head = ReferringHead(head, slot.size)};
            }
        }
        switch (static_cast<LeanArgument>(list.lean[k])) {
        case LeanArgument::kNumber:
            return {.value = static_cast<uint64_t>(argument.number_bits), .head = head};
        case LeanArgument::kVariable: {
            VarSlot& slot = *placed[argument.place & kPlacedIndex];
            void* const data = slot.type & kTypeReference ? static_cast<void*>(slot.value.p) : &slot.value;
            // The variable itself where it is passed by default, as ScalarArgument refers to it.
            if (frame.locals[k].passing != LocalDeclaration::Passing::ByValue && !slot.IsConstant())
                return {.value = reinterpret_cast<uintptr_t>(data), .head = ReferringHead(head, slot.size)};
            uint64_t value;
            std::memcpy(&value, data, sizeof value);
            return {.value = value, .head = head};
        }
        case LeanArgument::kIntegerAndNumber:
        case LeanArgument::kIntegerAndName: {
            // As the operator makes it, wrapping.
            const auto left = static_cast<uint64_t>(*static_cast<const int64_t*>(data_at(argument.place)));
            const auto right = list.lean[k] == static_cast<uint8_t>(LeanArgument::kIntegerAndName)
                                   ? static_cast<uint64_t>(*static_cast<const int64_t*>(data_at(argument.second.place)))
                                   : static_cast<uint64_t>(argument.number_bits);
            return {.value = static_cast<Operator>(argument.token) == Operator::Add ? left + right : left - right,
                    .head = head};
        }
        default:
            return {.value = worked_out[k], .head = head};
        }
    };
    // PlacedList has found the chunks of the locals' slots made, and nothing since can have dropped them: the call is
    // not made at the prompt, where the room's check alone clears the variables.
    VarSlot* const result = MakeLeanLevel<true>(layout, frame, parameters + kResult, local_at, follow, copies != 0);
    if constexpr (!kResult) {
        EnterLocalFrame(index);
        DefinedSubFunMem = false;
        nextstmt = layout.body;
        return {};
    } else {
        p += list.end;
        return RunMadeLevel<true>(layout, index, caller, *result);
    }
}

// A SUB's call read from the text whose list at `p` is one that the placed way may take: by that way where it does, else
// by the quick call from the list.
[[gnu::always_inline]] inline void RunPlacedSub(const RoutineLayout& layout, int index, QuickList& list, Text p)
{
    if (QuickList* const placed = PlacedList<false>(layout, &list)) [[likely]] {
        const bool fresh = SymBindings[placed->frame->locals[0].canon].local == kNoSlot;
        // A way of its own for strings, which a SUB of numbers then carries nothing of.
        if (placed->strings != 0)
            fresh ? RunPlacedFunction<true, false, true>(layout, index, *placed, p)
                  : RunPlacedFunction<false, false, true>(layout, index, *placed, p);
        else if (fresh)
            RunPlacedFunction<true, false>(layout, index, *placed, p);
        else
            RunPlacedFunction<false, false>(layout, index, *placed, p);
        return;
    }
    EnterSubFrom(layout, index, p, &list);
}

// Whether a lone call's routine is a FUNCTION of a numeric result whose layout has been read, and with `typed` whether
// that result has a type of its own, which no OPTION DEFAULT changes.
bool CallsNumber(const LoneCall& call, bool& typed)
{
    const RoutineLayout& called = g_RoutineLayouts[call.routine];
    typed = typed && called.result.scalar_type != 0;
    return called.definition && called.result.is_scalar && !called.result_bounds &&
           (called.result.scalar_type != 0 ? !(called.result.scalar_type & kTypeString) : DefaultType != kTypeString);
}

// Whether, once a list's calls have run, the ready frame that was found before them still holds, with nothing that the
// quick call would do otherwise: no profile, the locals' chunks there and room for them.
[[gnu::always_inline]] inline bool CalledLevelHolds(const RoutineLayout& layout, const ReadyFrame& frame,
                                                    uint32_t serial, int count)
{
    return KeptReadyFrame(layout, true) == &frame && frame.serial == serial && !g_option_profiling &&
           LevelHasRoom(count + 1);
}

// A number's bits as a compiled call's word holds them.
[[gnu::always_inline]] inline uint64_t WordOf(const Value& value)
{
    return value.type == kTypeFloat ? std::bit_cast<uint64_t>(value.f) : static_cast<uint64_t>(value.i);
}

// The full way for a list of calls whose values have been worked out, where what the calls ran has left the frame or
// the room otherwise: given the values, each a word and `floats` those that are floats, as the quick call leaves what
// it has read to the full way.
[[gnu::noinline]] Value RunWithWords(const RoutineLayout& layout, int index, const uint64_t* words, int count,
                                     unsigned floats)
{
    const CompiledArguments given{.words = words,
                                  .count = count,
                                  .floats = static_cast<uint16_t>(floats),
                                  .references = 0,
                                  .elements = 0,
                                  .arrays = nullptr};
    return RunFunction<true, const CompiledArguments&, false>(layout, index, given);
}

// The same for values.
[[gnu::noinline]] Value RunWithValues(const RoutineLayout& layout, int index, const Value* values, int count)
{
    uint64_t words[kQuickArguments];
    unsigned floats = 0;
    for (int i = 0; i < count; ++i) {
        words[i] = WordOf(values[i]);
        floats |= values[i].type == kTypeFloat ? 1u << i : 0u;
    }
    return RunWithWords(layout, index, words, count, floats);
}

// RunFunction's way for a call whose list is one of calls (QuickList::lean_calls), as the quick call reads it: the
// room checked, each argument worked out in its order (the calls made, the numbers and variables before them read as
// they are), the temporary strings that the calls left given back, then, where the ready frame holds and the level
// can be made by the lean way as a compiled call's, each value converted to its parameter's type and the call made by
// RunLeanFunction. Where the frame is not ready before the calls, anything runs, or an argument is not what the list
// found it to be, RunFunction reads the list from the start; where what the calls ran leaves the frame or the room
// otherwise, it takes the values as worked out.
[[gnu::noinline]] Value RunCalledFunction(const RoutineLayout& layout, int index, QuickList& list, Text& p)
{
    const ReadyFrame* const frame = KeptReadyFrame(layout, true);
    const int count = list.count;
    // A copy, as a call in an argument may take the list's entry.
    QuickArgument arguments[kQuickArguments];
    VarSlot* found[kQuickArguments];
    // Not at the prompt either, where the room's check may drop the locals of a program that stopped inside a routine,
    // which the variables found before it could be.
    if (!frame || frame->strings || g_option_profiling || !layout.quick_parameters || !CurrentLinePtr) [[unlikely]]
        return RunFunction<true>(layout, index, p);
    const bool checked = list.calls_numbers;
    bool typed = true;
    for (int i = 0; i < count; ++i) {
        const QuickArgument& argument = list.arguments[i];
        arguments[i] = argument;
        if (list.unkept & (1 << i)) {
            if (!checked && !CallsNumber(argument.lone.call, typed)) [[unlikely]]
                return RunFunction<true>(layout, index, p);
        } else if (argument.kind != ArgumentPlace::Kind::kNumber) {
            // Before any call, as the list was kept.
            found[i] = quick_read::QuickScalar(argument);
            if (!found[i] || !(found[i]->type & kTypeNumber)) [[unlikely]]
                return RunFunction<true>(layout, index, p);
        }
    }
    list.calls_numbers = checked || typed;
    // Where the call is made at a level of a frame's making, its next calls from here may take the placed way
    // (RunPlacedCalls): the list keeps the frame as the quick call keeps it, and notes its places, before any call runs.
    if (list.place_notes < kMostPlaceNotes && list.calls_numbers && frame->serial != 0) [[unlikely]] {
        list.frame = frame;
        list.serial = frame->serial;
        quick_read::NoteArgumentPlaces(list);
    }
    const unsigned calls = list.unkept;
    const Text end = p + list.end;
    const uint32_t serial = frame->serial;

    CheckRoomForCall();
    const int temporaries = g_StrTmpIndex;
    Value values[kQuickArguments];
    for (int i = 0; i < count; ++i) {
        const QuickArgument& argument = arguments[i];
        if (calls & (1 << i)) {
            values[i] = CallAlone(argument.lone.call, p + argument.start);
        } else if (argument.kind == ArgumentPlace::Kind::kNumber) {
            values[i] = argument.Number();
        } else {
            VarSlot& slot = *found[i];
            const Value held = LoadValue(slot.Data(), slot.ValueType());
            if (argument.kind == ArgumentPlace::Kind::kLoneVariable) {
                values[i] = held;
                continue;
            }
            const auto op = static_cast<Operator>(argument.token);
            if (held.type == kTypeInteger && argument.number_type == kTypeInteger &&
                (op == Operator::Add || op == Operator::Subtract)) {
                // As the operator makes it, wrapping.
                const auto left = static_cast<uint64_t>(held.i);
                const auto right = static_cast<uint64_t>(argument.number_bits);
                values[i] = Value::Integer(static_cast<int64_t>(op == Operator::Add ? left + right : left - right));
            } else {
                values[i] = ApplyOperator(op, held, argument.Number());
            }
        }
    }
    // Their strings are not needed, and a deep recursion would otherwise use up the list of temporary blocks.
    while (g_StrTmpIndex > temporaries)
        ClearSpecificTempMemory(g_StrTmp[g_StrTmpIndex - 1]);
    p = end;

    if (!CalledLevelHolds(layout, *frame, serial, count)) [[unlikely]]
        return RunWithValues(layout, index, values, count);
    uint64_t words[kQuickArguments];
    for (int i = 0; i < count; ++i) {
        const bool integer = (frame->locals[i].header.type & kValueTypeMask) == kTypeInteger;
        words[i] =
            integer ? static_cast<uint64_t>(values[i].AsInteger()) : std::bit_cast<uint64_t>(values[i].AsFloat());
    }
    return SymBindings[frame->locals[0].canon].local == kNoSlot
               ? RunLeanFunction<true, true>(layout, *frame, index, words, count, 0)
               : RunLeanFunction<false, true>(layout, *frame, index, words, count, 0);
}

// RunCalledFunction's way for such a call made at a level that the frame of its list's places made, as at a
// recursion's every depth, where each call has been found to be of a FUNCTION of a number of a type of its own: the
// room checked, each argument worked out in its order (the numbers, and the variables before the first call read from
// their places, then the calls made as the quick call makes them), the temporary strings that the calls left given
// back, then, where the frame and the room still hold, each value converted to its parameter's type, the frame pushed
// and the level made from the values as RunLeanFunction makes a compiled call's, and the body run as a text's. Where
// what the calls ran leaves the frame or the room otherwise, the full way takes the values as worked out.
[[gnu::noinline]] Value RunPlacedCalls(const RoutineLayout& layout, int index, QuickList& list, Text& p)
{
    // Not at the prompt, where the room's check may drop the locals that the places are.
    if (!CurrentLinePtr) [[unlikely]]
        return RunCalledFunction(layout, index, list, p);
    CheckRoomForCall();
    const ReadyFrame& frame = *list.frame;
    const uint32_t serial = list.lean_serial;
    const int count = list.count;
    const Text end = p + list.end;
    // What the calls are, taken before any of them runs, as a call in an argument may take the list's entry.
    struct Called {
        Text start;
        LoneCall call;
        int argument;
    };
    Called called[kQuickArguments];
    int calls = 0;
    uint64_t words[kQuickArguments];
    unsigned floats = 0; // by argument: the values that are floats
    VarSlot* const* const placed = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    for (int i = 0; i < count; ++i) {
        const QuickArgument& argument = list.arguments[i];
        if (list.unkept & (1 << i)) {
            called[calls++] = {.start = p + argument.start, .call = argument.lone.call, .argument = i};
            continue;
        }
        Value value = argument.Number();
        if (argument.kind != ArgumentPlace::Kind::kNumber) {
            // A variable, alone or with an operator and a number, which stands before every call as the list was kept,
            // so that it is read before any of them runs, in its order.
            const VarSlot& slot = *placed[argument.place & kPlacedIndex];
            const void* const data = slot.type & kTypeReference ? static_cast<const void*>(slot.value.p) : &slot.value;
            const Value held = LoadValue(data, argument.place & kPlacedFloat ? kTypeFloat : kTypeInteger);
            const auto op = static_cast<Operator>(argument.token);
            if (argument.kind == ArgumentPlace::Kind::kLoneVariable) {
                value = held;
            } else if (argument.place & kPlacedIntegerSum) {
                // As the operator makes it, wrapping.
                const auto left = static_cast<uint64_t>(held.i);
                const auto right = static_cast<uint64_t>(argument.number_bits);
                value = Value::Integer(static_cast<int64_t>(op == Operator::Add ? left + right : left - right));
            } else {
                value = ApplyOperator(op, held, value);
            }
        }
        words[i] = WordOf(value);
        floats |= value.type == kTypeFloat ? 1u << i : 0u;
    }
    const int temporaries = g_StrTmpIndex;
    for (int k = 0; k < calls; ++k) {
        const Value value = CallAlone(called[k].call, called[k].start);
        const int i = called[k].argument;
        words[i] = WordOf(value);
        floats |= value.type == kTypeFloat ? 1u << i : 0u;
    }
    // Their strings are not needed, and a deep recursion would otherwise use up the list of temporary blocks.
    while (g_StrTmpIndex > temporaries)
        ClearSpecificTempMemory(g_StrTmp[g_StrTmpIndex - 1]);
    p = end;

    const bool lean = frame.serial == serial && frame.program == g_ProgramGeneration && frame.bindings == SymBindGenG &&
                      frame.default_type == DefaultType && !g_option_profiling && LevelHasRoom(count + 1);
    if (!lean) [[unlikely]]
        return RunWithWords(layout, index, words, count, floats);
    // Each value converted to its parameter's type, in their order, once every call has run: where a float is too
    // large for an integer, it is refused here.
    for (unsigned rest = floats ^ frame.float_parameters; rest != 0; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        words[i] = frame.float_parameters >> i & 1
                       ? std::bit_cast<uint64_t>(static_cast<double>(static_cast<int64_t>(words[i])))
                       : static_cast<uint64_t>(Value::Float(std::bit_cast<double>(words[i])).AsInteger());
    }
    const bool fresh = SymBindings[frame.locals[0].canon].local == kNoSlot;
    const CallerState caller;
    PushCallFrame(nullptr, layout.definition);
    DefinedSubFunMem = true;
    const bool follow = SymStartCall(layout.following) && fresh;
    const auto local_at = [&](int k) __attribute__((always_inline)) -> QuickCall::Local {
        if (k == count)
            return {.value = 0, .head = frame.result_head};
        return {.value = words[k], .head = frame.locals[k].head};
    };
    // The test above has found the chunks of the locals' slots made.
    VarSlot* const result = MakeLeanLevel<true>(layout, frame, count + 1, local_at, follow);
    return RunMadeLevel<true>(layout, index, caller, *result);
}

// A FUNCTION of a numeric result called as text, whose list at `p` is one that a lean way may take: by that way where
// it does, else by RunFunction.
[[gnu::noinline]] Value RunLeanText(const RoutineLayout& layout, int index, QuickList& list, Text& p)
{
    bool calls = false;
    if (QuickList* const placed = PlacedList(layout, &list, &calls)) [[likely]]
        return SymBindings[placed->frame->locals[0].canon].local == kNoSlot
                   ? RunPlacedFunction<true>(layout, index, *placed, p)
                   : RunPlacedFunction<false>(layout, index, *placed, p);
    if (calls)
        return RunPlacedCalls(layout, index, list, p);
    if (list.lean_calls && list.layout == quick_read::Evaluated(layout))
        return RunCalledFunction(layout, index, list, p);
    // Not at the prompt, where the room's check may clear what the list was kept for.
    return RunFunction<true>(layout, index, p, CurrentLinePtr ? &list : nullptr);
}

} // namespace

Value DefinedFunAt(Text& p, uint8_t suffix, int index)
{
    const RoutineLayout& layout = g_RoutineLayouts[index];
    if (!layout.definition) [[unlikely]]
        return FirstCallAt(p, suffix, index);
    const bool array_allowed = std::exchange(g_FunReturnArrayCount, 0) < 0;
    if (suffix != layout.suffix)
        error("Inconsistent type suffix");
    if (layout.result_bounds && !array_allowed)
        error("Array function is only valid in an array assignment");
    // A numeric scalar's name of no suffix and no AS type takes OPTION DEFAULT's type, which may be a string's.
    if (layout.result.is_scalar && (layout.result.scalar_type != 0 || DefaultType != kTypeString))
    {
        QuickList* const list = quick_read::quick_lists.Find(p);
        if (list && list->bindings == SymBindGenG) [[likely]] {
            if (list->lean_serial != 0 || list->lean_calls) [[likely]]
                return RunLeanText(layout, index, *list, p);
            // Not at the prompt, where the room's check may clear what the list was kept for.
            return RunFunction<true>(layout, index, p, CurrentLinePtr ? list : nullptr);
        }
        return RunFunction<true>(layout, index, p);
    }
    return RunFunction<false>(layout, index, p);
}

Value DefinedFunWith(int index, const CompiledArguments& arguments)
{
    g_FunReturnArrayCount = 0;
    const RoutineLayout& layout = LayoutOf(index);
    bool fresh;
    if (const ReadyFrame* const frame = LeanFrame(layout, arguments, fresh)) [[likely]]
        return fresh ? RunLeanFunction<true>(layout, *frame, index, arguments.words, arguments.count,
                                             arguments.references)
                     : RunLeanFunction<false>(layout, *frame, index, arguments.words, arguments.count,
                                              arguments.references);
    return RunFunction<false>(layout, index, arguments);
}

namespace {

// The arguments of a call of no element passed as itself, as DefinedFunFrom and DefinedSubFrom take them.
CompiledArguments NumberArguments(const void* words, int count, uint32_t kinds)
{
    return {.words = words,
            .count = count,
            .floats = static_cast<uint16_t>(kinds),
            .references = static_cast<uint16_t>(kinds >> 16),
            .elements = 0,
            .arrays = nullptr};
}

// What LeanShape has found for a call from `place`, kept where a frame worked out with the kept facts on has a serial.
void KeepLeanPlace(const void* place, const ReadyFrame& frame, int index, int count, uint32_t kinds)
{
    if (frame.serial != 0 && !g_KeptFactsOff)
        LeanPlaceFor(place) = {
            .place = place, .frame = &frame, .serial = frame.serial, .kinds = kinds, .index = index, .count = count};
}

// The frame that `place` keeps for a call of this shape, where it still stands; else null.
[[gnu::always_inline]] inline const ReadyFrame* KeptLeanFrame(const void* place, int index, int count, uint32_t kinds)
{
    const LeanPlace& kept = LeanPlaceFor(place);
    if (!kept.Holds(place, index, count, kinds))
        return nullptr;
    const ReadyFrame& frame = *kept.frame;
    return frame.serial == kept.serial && frame.program == g_ProgramGeneration && frame.bindings == SymBindGenG &&
                   frame.default_type == DefaultType
               ? &frame
               : nullptr;
}

// DefinedFunFrom's way where its place keeps nothing for the call: DefinedFunWith's, the place kept where the lean way
// takes the call.
[[gnu::noinline]] Value DefinedFunKeeping(const void* place, int index, const void* words, int count, uint32_t kinds)
{
    g_FunReturnArrayCount = 0;
    const CompiledArguments arguments = NumberArguments(words, count, kinds);
    const RoutineLayout& layout = LayoutOf(index);
    bool fresh;
    if (const ReadyFrame* const frame = LeanFrame(layout, arguments, fresh)) [[likely]] {
        KeepLeanPlace(place, *frame, index, count, kinds);
        return fresh ? RunLeanFunction<true>(layout, *frame, index, words, count, arguments.references)
                     : RunLeanFunction<false>(layout, *frame, index, words, count, arguments.references);
    }
    return RunFunction<false>(layout, index, arguments);
}

// The same for DefinedSubFrom.
[[gnu::noinline]] void DefinedSubKeeping(Text call, const void* place, int index, const void* words, int count,
                                         uint32_t kinds)
{
    const CompiledArguments arguments = NumberArguments(words, count, kinds);
    const RoutineLayout& layout = LayoutOf(index);
    bool fresh;
    const ReadyFrame* const frame = LeanShape<false>(layout, arguments);
    if (frame && LeanRoom<false>(*frame, words, count, arguments.references, fresh)) {
        KeepLeanPlace(place, *frame, index, count, kinds);
        return fresh ? EnterLeanSub<true>(call, *frame, index, words, count, arguments.references)
                     : EnterLeanSub<false>(call, *frame, index, words, count, arguments.references);
    }
    DefinedSubWith(call, index, arguments);
}

} // namespace

void DefinedSubFrom(Text call, const void* place, int index, const void* words, int count, uint32_t kinds)
{
    bool fresh;
    if (const ReadyFrame* const frame = KeptLeanFrame(place, index, count, kinds);
        frame && LeanRoom<false>(*frame, words, count, kinds >> 16, fresh)) [[likely]]
        return fresh ? EnterLeanSub<true>(call, *frame, index, words, count, kinds >> 16)
                     : EnterLeanSub<false>(call, *frame, index, words, count, kinds >> 16);
    DefinedSubKeeping(call, place, index, words, count, kinds);
}

Value DefinedFunFrom(const void* place, int index, const void* words, int count, uint32_t kinds)
{
    bool fresh;
    if (const ReadyFrame* const frame = KeptLeanFrame(place, index, count, kinds);
        frame && LeanRoom(*frame, words, count, kinds >> 16, fresh)) [[likely]] {
        g_FunReturnArrayCount = 0;
        const RoutineLayout& layout = g_RoutineLayouts[index];
        return fresh ? RunLeanFunction<true>(layout, *frame, index, words, count, kinds >> 16)
                     : RunLeanFunction<false>(layout, *frame, index, words, count, kinds >> 16);
    }
    return DefinedFunKeeping(place, index, words, count, kinds);
}

bool RunSubIfDefined(const char* name)
{
    TokenBuffer call{};
    std::strcpy(reinterpret_cast<char*>(call.data()), name);
    if (!ProgramValid || FindSubFun(call.data(), false) < 0)
        return false;
    const Text resume = nextstmt;
    ExecuteProgram(call.data());
    nextstmt = resume;
    return true;
}

void AbandonCallSetup()
{
    if (std::exchange(DefinedSubFunMem, false))
        PopCallFrame();
}

} // namespace fw
