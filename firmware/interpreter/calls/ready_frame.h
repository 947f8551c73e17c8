// The frame that a call of a routine makes of its scalar and string parameters, worked out once and kept for the next
// calls, which both the full way of making the parameters and the quick call make their locals from.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "firmware/interpreter/calls/parameters.h"
#include "firmware/interpreter/calls/routine_layout.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/variable_access.h"

#pragma GCC visibility push(hidden)

namespace fw {

// A slot's type, size and flags as one word, in the order of the slot's bytes from its type on, with its level's byte
// clear: a local's head is this word with its level.
static_assert(offsetof(VarSlot, level) == offsetof(VarSlot, type) + 1 &&
              offsetof(VarSlot, size) == offsetof(VarSlot, type) + 2 &&
              offsetof(VarSlot, flags) == offsetof(VarSlot, type) + 3);
constexpr uint32_t HeadOf(const ScalarHeader& header)
{
    return header.type | header.size << 16 | header.flags << 24;
}

// The head `head` with this size in place of its own.
constexpr uint32_t SizedHead(uint32_t head, uint8_t size)
{
    return (head & 0xFF00FFFFu) | static_cast<uint32_t>(size) << 16;
}

// The head of a parameter whose head is `head` as a reference to a variable of this size.
constexpr uint32_t ReferringHead(uint32_t head, uint8_t size)
{
    return SizedHead(head, size) | kTypeReference;
}

// The value or the reference that a numeric scalar parameter of this type gets, as BindScalar gives it, from the
// variable passed as itself or else from the value; false where the argument is of the wrong kind, for the full way to
// report. `head` is the parameter's, as HeadOf gives it, which a reference takes on with its variable's size.
[[gnu::always_inline]] inline bool ScalarArgument(int type, LocalDeclaration::Passing passing, const Variable& variable,
                                                  Value given_value, uint32_t& head, uint64_t& value)
{
    if (variable && variable.type == type) {
        head = ReferringHead(head, variable.size);
        value = reinterpret_cast<uintptr_t>(variable.data);
        return true;
    }
    if (variable && passing == LocalDeclaration::Passing::ByReference)
        return false;
    const Value given = variable ? variable.Get() : given_value;
    if (given.type == kTypeAny)
        return true;
    if (!given.IsNumber())
        return false;
    value = type == kTypeInteger ? static_cast<uint64_t>(given.AsInteger()) : std::bit_cast<uint64_t>(given.AsFloat());
    return true;
}

// The same for a parameter's header, which a reference takes on as its slot's.
[[gnu::always_inline]] inline bool ScalarArgument(int type, LocalDeclaration::Passing passing, const Variable& variable,
                                                  Value given_value, ScalarHeader& header, uint64_t& value)
{
    uint32_t head = HeadOf(header);
    if (!ScalarArgument(type, passing, variable, given_value, head, value))
        return false;
    header.type = static_cast<uint8_t>(head);
    header.size = static_cast<uint8_t>(head >> 16);
    return true;
}

// What every call makes of a routine's scalar parameters and its numeric result, worked out at a call and kept for the
// next ones while the program, the binding cache's names and OPTION DEFAULT stay the same: the binding and the slot's
// name and header for each, so that a call only checks the level, converts the argument and writes the slot. A string
// parameter's header is the one that MakeStringDeclared starts from.
struct ReadyLocal {
    char name[kSlotNameSize];
    uint32_t head; // HeadOf(header)
    int16_t canon;
    ScalarHeader header;
    LocalDeclaration::Passing passing;
    int8_t struct_type;
};
constexpr int kReadyLocals = QuickCall::kMostLocals;

struct ReadyFrame {
    const RoutineLayout* layout; // null for none
    uint32_t program;            // g_ProgramGeneration
    uint32_t bindings;           // SymBindGenG
    uint8_t default_type;
    bool with_result;
    bool ready; // false where one of them is not a scalar, a name comes twice or there are too many
    bool strings; // a parameter is a string, which CallArguments makes from it and QuickCall does not take
    uint32_t serial; // names this working out of the frame (LevelFrame); 0 under the tests' switch of kept facts
    ReadyLocal locals[kReadyLocals];
    // with_result: the result's head, of no size, as a call starts it. Last, in the room that the locals leave, so
    // that the frame keeps its size and the locals their places.
    uint32_t result_head;
    int8_t last_struct_type; // of the last local, the result where there is one, as a call leaves g_StructArg
    uint8_t place;           // its own among ready_frames, by which the followed calls' steps are kept
    uint16_t float_parameters; // by parameter: those that are floats, of which every other is an integer
};

// Kept by routine layout, one entry to a place of the layouts' table.
constexpr int kReadyFrames = 16;
extern std::array<ReadyFrame, kReadyFrames> ready_frames;

// The ready frame as ReadyFrameOf gives it where it has been worked out already; null where it has not.
inline const ReadyFrame* KeptReadyFrame(const RoutineLayout& layout, bool with_result)
{
    const ReadyFrame& frame = ready_frames[(&layout - g_RoutineLayouts) % ready_frames.size()];
    const bool kept = frame.layout == &layout && frame.program == g_ProgramGeneration &&
                      frame.bindings == SymBindGenG && frame.default_type == DefaultType &&
                      frame.with_result == with_result && frame.ready;
    return kept ? &frame : nullptr;
}

} // namespace fw

#pragma GCC visibility pop
