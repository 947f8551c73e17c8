// The making of a call's parameters, with the numeric scalars and whole numeric arrays among them made the short way,
// and the arguments that are lone scalar variables, found again without a lookup.
#include <array>
#include <bit>
#include <cstring>

#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/calls/parameters.h"
#include "firmware/interpreter/calls/ready_frame.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variable_store.h"

namespace fw {
namespace {

using Argument = CallArguments::Argument;
using Passing = LocalDeclaration::Passing;

// ScalarArgument for an argument as CallArguments has read it.
[[gnu::always_inline]] inline bool ScalarArgument(int type, LocalDeclaration::Passing passing, const Argument& argument,
                                                  ScalarHeader& header, uint64_t& value)
{
    return ScalarArgument(type, passing, argument.variable, argument.value, header, value);
}

// Makes the parameter, or with `argument` null and `is_result` a FUNCTION's result, the short way if it can, once
// ScalarLocalsFit has said yes; null, with nothing made, if not.
[[gnu::always_inline]] inline VarSlot* MakeScalarDeclared(const RoutineLayout& layout,
                                                          const LocalDeclaration& declaration, const Argument* argument,
                                                          bool is_result = false)
{
    const int type = declaration.scalar_type ? declaration.scalar_type : DefaultType;
    if (!(type == kTypeInteger || type == kTypeFloat))
        return nullptr;
    const Text name = layout.definition + declaration.offset;
    SymbolBinding* const binding = ScalarLocalBinding(name, is_result);
    if (!binding)
        return nullptr;
    ScalarHeader header = {.type = static_cast<uint8_t>(type | (declaration.type & kTypeExplicit)),
                           .flags = declaration.has_suffix ? kSlotHasSuffix : uint8_t{0}};
    uint64_t value = 0;
    if (argument && !ScalarArgument(type, declaration.passing, *argument, header, value))
        return nullptr;
    g_StructArg = declaration.struct_type;
    return &AddScalarLocal(*binding, name, header, value);
}

// Makes an array parameter given a whole numeric array of its own type, as BindArray would make it, the short way if it
// can, once ScalarLocalsFit has said yes; null, with nothing made, if not. The profiler counts the lookup that the full
// way makes.
[[gnu::noinline]] VarSlot* MakeArrayDeclared(const RoutineLayout& layout, const LocalDeclaration& declaration,
                                            const Argument& argument)
{
    const Variable& array = argument.variable;
    const int type = declaration.scalar_type ? declaration.scalar_type : DefaultType;
    // The level's step names the storage and the rank in one word.
    if (!array || !array.whole_array || array.is_member || !array.slot->IsArray() || array.type != type ||
        !(type == kTypeInteger || type == kTypeFloat) || g_option_profiling ||
        (reinterpret_cast<uintptr_t>(array.slot->Data()) & 7) != 0)
        return nullptr;
    const Text name = layout.definition + declaration.offset;
    SymbolBinding* const binding = ScalarLocalBinding(name, false);
    if (!binding)
        return nullptr;
    VarSlot& shape = *array.slot;
    const ScalarHeader header = {
        .type = static_cast<uint8_t>(type | (declaration.type & kTypeExplicit) | kTypeReference),
        .flags = declaration.has_suffix ? kSlotHasSuffix : uint8_t{0},
        .size = shape.size};
    g_StructArg = declaration.struct_type;
    return &AddScalarLocal(*binding, name, header, reinterpret_cast<uintptr_t>(shape.Data()), nullptr, true, &shape);
}

// A block of its own for a string parameter given `given` by value, the level given a new generation (the block's
// address is no part of a level's step, as the full way makes it too); null where it cannot be given so: passed by
// reference, or not a string.
uint8_t* OwnStringBlock(Passing passing, const Value& given)
{
    if (passing == Passing::ByReference || !(given.type == kTypeAny || given.IsString()))
        return nullptr;
    uint8_t* const storage = NewVariableStorage(kMaxStringLength + 1);
    if (given.type != kTypeAny)
        StoreString(storage, StringView(given.s));
    SymNoteLevelChange(g_LocalIndex);
    return storage;
}

// Makes a string parameter as the full way would declare it and BindScalar give it its argument, the short way if it
// can, once ScalarLocalsFit has said yes; null, with nothing made, if not. Given a string variable, as by reference,
// it refers to the variable's storage, and takes its level on by the step that SymFollowParameter would take; given a
// string, or nothing, it holds a copy in storage of its own, whose address is no part of any step, so that its level
// gets a new generation, as the full way gives it. Anything else is for the full way to report. The profiler counts
// what the full way makes.
[[gnu::noinline]] VarSlot* MakeStringDeclared(const RoutineLayout& layout, const LocalDeclaration& declaration,
                                             const Argument& argument)
{
    if (g_option_profiling)
        return nullptr;
    const Text name = layout.definition + declaration.offset;
    SymbolBinding* const binding = ScalarLocalBinding(name, false);
    if (!binding)
        return nullptr;
    ScalarHeader header = {.type = static_cast<uint8_t>(kTypeString | (declaration.type & kTypeExplicit)),
                           .flags = declaration.has_suffix ? kSlotHasSuffix : uint8_t{0},
                           .size = kMaxStringLength};
    if (const Variable& variable = argument.variable) {
        if (variable.type != kTypeString)
            return nullptr;
        header.type |= kTypeReference;
        header.size = variable.size;
        g_StructArg = declaration.struct_type;
        return &AddScalarLocal(*binding, name, header, reinterpret_cast<uintptr_t>(variable.data));
    }
    uint8_t* const storage = OwnStringBlock(declaration.passing, argument.value);
    if (!storage)
        return nullptr;
    g_StructArg = declaration.struct_type;
    return &AddScalarLocal(*binding, name, header, reinterpret_cast<uintptr_t>(storage), nullptr, false);
}

} // namespace

VarSlot* MakeStringResult(const RoutineLayout& layout, uint8_t* shared)
{
    const LocalDeclaration& declaration = layout.result;
    // The profiler counts the lookup of a result by its name.
    if (!declaration.IsString() || g_option_profiling || !ScalarLocalsFit(1))
        return nullptr;
    const Text name = layout.definition + declaration.offset;
    SymbolBinding* const binding = ScalarLocalBinding(name, true);
    if (!binding)
        return nullptr;
    const ScalarHeader header = {
        .type = static_cast<uint8_t>(kTypeString | (declaration.type & kTypeExplicit) | kTypeReference),
        .flags = declaration.has_suffix ? kSlotHasSuffix : uint8_t{0},
        .size = kMaxStringLength};
    // The block's address is no part of a step: the level gets a new generation, as the full way gives it.
    SymNoteLevelChange(g_LocalIndex);
    g_StructArg = declaration.struct_type;
    const int index = g_Localvarcnt;
    VarSlot& slot = AddScalarLocal(*binding, name, header, reinterpret_cast<uintptr_t>(shared), nullptr, false);
    ScalarLocalsMade(index);
    return &slot;
}

constinit std::array<ReadyFrame, kReadyFrames> ready_frames{};

namespace {

// Works out the locals of the frame where each can be made the short way; false where one cannot be at this call, so
// that the next call tries again.
bool BuildReadyFrame(const RoutineLayout& layout, ReadyFrame& frame)
{
    const int count = layout.parameter_count + frame.with_result;
    frame.ready = false;
    frame.strings = false;
    if (count > kReadyLocals)
        return true;
    for (int i = 0; i < count; ++i) {
        const bool is_result = i == layout.parameter_count;
        const LocalDeclaration& declaration = is_result ? layout.result : layout.parameters[i];
        const int type = declaration.scalar_type ? declaration.scalar_type : DefaultType;
        // A string parameter as MakeStringDeclared makes it; a FUNCTION's string result is made otherwise.
        const bool is_string = !is_result && declaration.IsString();
        if (!is_string && (!declaration.is_scalar || !(type == kTypeInteger || type == kTypeFloat)))
            return true;
        const Text name = layout.definition + declaration.offset;
        SymbolBinding* const binding = ScalarLocalBinding(name, is_result);
        if (!binding)
            return false;
        ReadyLocal& local = frame.locals[i];
        std::memcpy(local.name, LocalNameSpelled(*binding, name), kSlotNameSize);
        local.canon = static_cast<int16_t>(binding - SymBindings);
        local.header = {.type = static_cast<uint8_t>((is_string ? kTypeString : type) |
                                                     (declaration.type & kTypeExplicit)),
                        .flags = declaration.has_suffix ? kSlotHasSuffix : uint8_t{0},
                        .size = is_string ? uint8_t{kMaxStringLength} : uint8_t{0}};
        local.head = HeadOf(local.header);
        frame.strings = frame.strings || is_string;
        local.passing = declaration.passing;
        local.struct_type = declaration.struct_type;
        // A name twice is for the full way to report.
        for (int earlier = 0; earlier < i; ++earlier) {
            if (frame.locals[earlier].canon == local.canon)
                return true;
        }
    }
    if (frame.with_result)
        frame.result_head = SizedHead(frame.locals[layout.parameter_count].head, 0);
    frame.last_struct_type = count > 0 ? frame.locals[count - 1].struct_type : int8_t{0};
    frame.float_parameters = 0;
    for (int i = 0; i < layout.parameter_count; ++i) {
        if ((frame.locals[i].header.type & kValueTypeMask) == kTypeFloat)
            frame.float_parameters |= static_cast<uint16_t>(1 << i);
    }
    frame.ready = true;
    return true;
}

// The ready frame of the routine's parameters and, with `with_result`, its result; null where they cannot be made from
// one. A call has pushed its frame already.
const ReadyFrame* ReadyFrameOf(const RoutineLayout& layout, bool with_result)
{
    ReadyFrame& frame = ready_frames[(&layout - g_RoutineLayouts) % ready_frames.size()];
    if (frame.layout != &layout || frame.program != g_ProgramGeneration || frame.bindings != SymBindGenG ||
        frame.default_type != DefaultType || frame.with_result != with_result) [[unlikely]] {
        frame = {.layout = &layout,
                 .program = g_ProgramGeneration,
                 .bindings = SymBindGenG,
                 .default_type = static_cast<uint8_t>(DefaultType),
                 .with_result = with_result,
                 .serial = g_KeptFactsOff ? 0 : SymNewFrameSerial(),
                 .place = static_cast<uint8_t>(&frame - ready_frames.data())};
        if (!BuildReadyFrame(layout, frame))
            frame.layout = nullptr;
        if (g_KeptFactsOff)
            frame.program = g_ProgramGeneration - 1; // a program that never comes back: worked out at every call
    }
    return frame.ready ? &frame : nullptr;
}

// Makes a string parameter of the ready frame as MakeStringDeclared would, with its argument, or with none where it was
// left out; false, with nothing made, where it cannot, for the full way to make it or report the fault.
template <bool kFollow>
[[gnu::noinline]] bool MakeReadyString(const ReadyLocal& ready, SymbolBinding& binding, const Argument* argument)
{
    // A parameter left without an argument is the full way's to make, as are what the profiler counts.
    if (!argument || g_option_profiling)
        return false;
    ScalarHeader header = ready.header;
    if (argument->variable) {
        const Variable& variable = argument->variable;
        if (variable.type != kTypeString)
            return false;
        header.type |= kTypeReference;
        header.size = variable.size;
        AddScalarLocal(binding, nullptr, header, reinterpret_cast<uintptr_t>(variable.data), ready.name, kFollow);
        return true;
    }
    uint8_t* const storage = OwnStringBlock(ready.passing, argument->value);
    if (!storage)
        return false;
    AddScalarLocal(binding, nullptr, header, reinterpret_cast<uintptr_t>(storage), ready.name, false);
    return true;
}

// Makes the first `count` locals of the ready frame as MakeScalarDeclared would, from the first on and for as long as
// each can be made the short way: the number made. The first `given` take the arguments. Without `kFollow`, the caller
// marks the level as not followed.
template <bool kFollow>
int MakeReadyLocals(const ReadyFrame& frame, int count, const Argument* arguments, int given)
{
    // Where the level has no local yet, none of the frame's names, which differ, can have one there. A recursion's
    // names all have a caller's local, which the check of each would have to read.
    const int last = g_Localvarcnt - 1;
    const bool level_empty = !kFollow && (last < 0 || g_slotrec[last]->level < g_LocalIndex);
    int made = 0;
    for (; made < count; ++made) {
        const ReadyLocal& ready = frame.locals[made];
        SymbolBinding& binding = SymBindings[ready.canon];
        if (!level_empty && binding.local != kNoSlot && g_slotrec[binding.local]->level >= g_LocalIndex)
            break;
        ScalarHeader header = ready.header;
        if ((header.type & kValueTypeMask) == kTypeString) [[unlikely]] {
            if (!MakeReadyString<kFollow>(ready, binding, made < given ? &arguments[made] : nullptr))
                break;
            continue;
        }
        uint64_t value = 0;
        if (made < given &&
            !ScalarArgument(header.type & kValueTypeMask, ready.passing, arguments[made], header, value))
            break;
        AddScalarLocal(binding, nullptr, header, value, ready.name, kFollow);
    }
    if (made > 0)
        g_StructArg = frame.locals[made - 1].struct_type;
    return made;
}

// A lone scalar argument as FindKnownScalar found it, for the place of its text.
struct KeptArgument {
    uint64_t bindings; // BindingGeneration of the calling level then
    int16_t slot;
    uint8_t length;       // of the reference
    uint8_t default_type; // which decides whether a name without a suffix fits
};
constinit PositionCache<KeptArgument, 64> kept_arguments;

} // namespace

Variable KnownArgument(Text p)
{
    const KeptArgument* const kept = kept_arguments.Find(p);
    if (!kept || kept->bindings != BindingGeneration() || kept->default_type != DefaultType || g_option_profiling)
        return {};
    VarSlot& slot = *g_slotrec[kept->slot];
    PublishScalar(kept->slot);
    return {.data = slot.Data(),
            .slot = &slot,
            .end = p + kept->length,
            .type = static_cast<uint8_t>(slot.ValueType()),
            .size = slot.size,
            .found_at = g_RetiredStorage};
}

void KeepKnownArgument(Text p, const Variable& variable)
{
    const uint64_t bindings = BindingGeneration();
    const auto length = variable.end - p;
    if (bindings != 0 && length <= UINT8_MAX && variable.slot == g_slotrec[g_VarIndex])
        kept_arguments.Keep(p, {.bindings = bindings,
                                .slot = static_cast<int16_t>(g_VarIndex),
                                .length = static_cast<uint8_t>(length),
                                .default_type = static_cast<uint8_t>(DefaultType)});
}

Variable KnownWholeArray(Text name)
{
    SymbolBinding* const binding = BindingAt(name);
    if (!binding || (binding->dotted && g_structcnt != 0) || g_option_profiling)
        return {};
    const Text suffix = name + SymbolReferenceSize(*name);
    const int suffix_type = SuffixType(*suffix);
    const Text open = suffix + (suffix_type != 0);
    const int index = open[0] == '(' && open[1] == ')' ? BoundSlotIndex(*binding) : kNoSlot;
    if (index == kNoSlot)
        return {};
    VarSlot& slot = *g_slotrec[index];
    if (!slot.IsArray() || !(slot.type & kTypeNumber) || !SuffixFits(slot, suffix_type))
        return {};
    PublishScalar(index);
    emptyarray = true;
    return {.data = slot.Data(),
            .slot = &slot,
            .end = open + 2,
            .type = static_cast<uint8_t>(slot.ValueType()),
            .size = slot.size,
            .whole_array = true,
            .found_at = g_RetiredStorage};
}

VarSlot* CallArguments::Bind(bool result) const
{
    const int count = layout_.parameter_count;
    bool short_way = ScalarLocalsFit(count + result);
    bool follow = SymStartCall(layout_.following);
    // The profiler counts the lookup of a result by its name.
    const bool short_result = result && layout_.result.is_scalar && !g_option_profiling;
    int first = 0;      // the first parameter left to make
    int last_made = -1; // by the short way, and not followed by one made the full way
    bool last_is_array = false;
    if (const ReadyFrame* ready = short_way ? ReadyFrameOf(layout_, short_result) : nullptr) {
        const int total = count + short_result;
        // A recursion, where every depth is a level of its own, is not followed.
        follow = follow && !(total > 0 && SymBindings[ready->locals[0].canon].local != kNoSlot);
        if (follow) [[likely]] {
            first = MakeReadyLocals<true>(*ready, total, arguments_, count_);
            if (first == total) {
                if (total > 0)
                    ScalarLocalsMade(g_Localvarcnt - 1);
                SymNoteCallMade(layout_.following);
                return short_result ? g_slotrec[g_Localvarcnt - 1] : nullptr;
            }
        } else {
            first = MakeReadyLocals<false>(*ready, total, arguments_, count_);
            SymNoteLevelChange(g_LocalIndex); // which also marks it as not followed, for what the full way makes
            if (first == total) {
                if (total > 0)
                    PublishScalar(g_Localvarcnt - 1);
                return short_result ? g_slotrec[g_Localvarcnt - 1] : nullptr;
            }
        }
        if (first > 0)
            last_made = g_Localvarcnt - 1;
    }
    for (int i = first; i < count; ++i) {
        const LocalDeclaration& declaration = layout_.parameters[i];
        const int index = g_Localvarcnt;
        if (short_way && declaration.is_scalar &&
            MakeScalarDeclared(layout_, declaration, i < count_ ? &arguments_[i] : nullptr)) {
            last_made = index;
            last_is_array = false;
            continue;
        }
        if (short_way && declaration.is_array && i < count_ && MakeArrayDeclared(layout_, declaration, arguments_[i])) {
            last_made = index;
            last_is_array = true;
            continue;
        }
        if (short_way && declaration.IsString() && i < count_ && MakeStringDeclared(layout_, declaration, arguments_[i])) {
            last_made = index;
            last_is_array = false;
            continue;
        }
        const LevelMark before = SymMarkLevel();
        BindOne(i); // which notes the change of the level itself
        SymFollowParameter(before);
        last_made = -1;
        short_way = ScalarLocalsFit(count - i - 1 + result);
    }
    VarSlot* made = nullptr;
    if (short_result && short_way) {
        const int index = g_Localvarcnt;
        if ((made = MakeScalarDeclared(layout_, layout_.result, nullptr, true))) {
            last_made = index;
            last_is_array = false;
        }
    }
    if (last_made >= 0) {
        ScalarLocalsMade(last_made);
        emptyarray = last_is_array; // as the lookup of a whole array leaves it
    }
    SymNoteCallMade(layout_.following);
    return made;
}

} // namespace fw
