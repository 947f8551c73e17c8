// The ways of a quick call that the call of a SUB or a FUNCTION takes in its own frame, with the registers that it has
// saved already: the ready frame found and checked, the list kept for the call's place read or what compiled code has
// worked out taken, and the binding of the locals, the level's slots made from the frame at once, the steps that the
// level took followed again at the next call that takes the same, and the locals published.
#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "firmware/interpreter/calls/argument_places.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/calls/ready_frame.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/operators.h"
#include "firmware/interpreter/profile_counts.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/scalar_locals.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variable_store.h"

#pragma GCC visibility push(hidden)

namespace fw {

struct QuickList;

namespace quick_bind {

// Where the level's steps for a ready frame's locals led at the routine's last followed call that could keep them:
// the same steps taken from the same state (each local's slot, canon, type, level, size and flags, the address that a
// reference refers to, and the level's state before the first, as SymStepLevel names them) lead there again, so that
// a routine called from a loop with the same variables takes its level on without a look at the table of steps. Only
// a call whose every step could be followed, none of its names hiding a caller's local, is kept.
struct FrameSteps {
    // Each local's type, level, size and flags as its slot holds them: its step's high word. The low word, the canon
    // and the slot, follows from the frame and the first slot, which are compared once for all of them.
    uint32_t kind[kReadyLocals];
    uint64_t referred[kReadyLocals];
    uint32_t serial; // the frame's, as it was worked out when the steps were taken
    int32_t first;   // the slot of the first local
    uint32_t from;   // SymBindGenG and the level's SymLevelGen before the first step, as SymStepLevel sums them
    uint32_t to;     // the level's SymLevelGen after the last
    int count;       // 0 for none kept
};
extern std::array<FrameSteps, kReadyFrames> frame_steps;

// The local that a compiled call's word makes for the k-th parameter of `ready`, before any conversion of a number: the
// variable itself, referred to as ScalarArgument refers to it, where the word is a variable's (by `references`), else
// the number as given.
[[gnu::always_inline]] inline QuickCall::Local TakenLocal(const ReadyFrame& ready, const uint8_t* words,
                                                         unsigned references, int k)
{
    uint64_t word;
    std::memcpy(&word, words + k * sizeof(uint64_t), sizeof word);
    if (references >> k & 1) {
        VarSlot& slot = *reinterpret_cast<VarSlot*>(word);
        return {.value = reinterpret_cast<uintptr_t>(slot.Data()),
                .head = ReferringHead(ready.locals[k].head, slot.size)};
    }
    return {.value = word, .head = ready.locals[k].head};
}

// The blocks of the string parameters that the placed way copies (RunPlacedFunction), taken once the frame is pushed
// as QuickCall::TakeStringBlock takes them, in their order: `words` holds each one's source, and then its block. Where
// one cannot be had, those taken before it are given back before the lack of memory is reported.
void TakeCopyBlocks(const QuickList& list, Text p, unsigned copies, uint64_t* words);

// Where the locals from `first` on could not be taken on by what `kept` holds: the level's steps, in their order, and
// what they led to kept where each could be followed.
void StepQuickLocals(FrameSteps& kept, uint32_t serial, int first, int total, uint32_t from, bool keep);

// Makes them as AddScalarLocal would, every one of them, with what they share (the first slot, the level, the cache)
// held for the whole loop: the compiler would read each again after every byte written to a slot. The chunks that
// hold their slots are made first, as none can fail to be made once they are. Where they are followed, each is
// compared with what the frame's last followed call kept, and where one differs the level's steps are taken once
// they are all made, in their order, as nothing that a step reads is written by making a slot. Where they are not,
// the level's new generation is noted and the last local published from what was read before the first slot was
// written, which the compiler would otherwise read again: a slot written may be any of them for all that it can tell.
// `blocks` where one of them has a block of its own, a string's copy, which leaving the level then looks at.
// `local(k)` gives the k-th local's head and value, as QuickCall's records hold them. `kChunksMade` where the caller
// has found both chunks made already.
template <bool kFollow, typename Locals, bool kChunksMade = false>
[[gnu::always_inline]] inline VarSlot* MakeQuickLocals(const ReadyFrame& frame, int total, const Locals& local_at,
                                                       bool blocks = false)
{
    const int first = g_Localvarcnt;
    const int at = g_LocalIndex;
    const uint32_t serial = frame.serial;
    // Where the level is not followed, a SUB of no parameters only gives it a new generation.
    if constexpr (!kFollow) {
        if (total == 0) [[unlikely]] {
            SymNoteLevelMadeBy(serial, first, -1, at);
            return nullptr;
        }
    }
    const int end = first + total;
    // A frame's slots lie in at most two chunks: that of its first and that of its last.
    static_assert(kReadyLocals <= kSlotsPerChunk);
    if (!kChunksMade && (!kFollow || total != 0)) {
        const unsigned first_chunk = static_cast<unsigned>(first) / kSlotsPerChunk;
        const unsigned last_chunk = static_cast<unsigned>(end - 1) / kSlotsPerChunk;
        if (!g_varmem.local[first_chunk] || !g_varmem.local[last_chunk]) [[unlikely]] {
            VarLocalChunk(static_cast<int>(first_chunk));
            VarLocalChunk(static_cast<int>(last_chunk));
        }
    }
    const uint32_t level = static_cast<uint32_t>(at) << 8;
    const int8_t struct_type = frame.last_struct_type;
    SymbolBinding* const bindings = SymBindings;
    FrameSteps* kept = nullptr;
    uint32_t from = 0;
    bool followable = false;
    bool same = false;
    if constexpr (kFollow) {
        kept = &frame_steps[frame.place];
        followable = at < kBindingLevels && !(SymLevelState[at] & kLevelFresh);
        if (followable)
            from = SymBindGenG + SymLevelGen[at];
        // The same frame from the same slot makes the same names and canons in the same slots.
        same = followable && kept->count == total && kept->from == from && kept->serial == serial &&
               kept->first == first;
    }
    VarSlot* last = nullptr;
    for (int index = first; index < end; ++index) {
        const ReadyLocal& ready = frame.locals[index - first];
        const QuickCall::Local& local = local_at(index - first);
        SymbolBinding& binding = bindings[ready.canon];
        const int16_t hidden = binding.local;
        VarSlot& slot = *g_slotrec[index];
        last = &slot;
        std::memcpy(slot.name, ready.name, kSlotNameSize);
        // The type, level, size and flags, in the order of the slot's bytes, which the level's step takes as they are.
        const uint32_t kind = local.head | level;
        std::memcpy(&slot.type, &kind, sizeof kind);
        std::memset(slot.dims, 0, sizeof slot.dims);
        std::memcpy(&slot.value, &local.value, sizeof local.value);
        SymLocalLinks[index] = {ready.canon, hidden};
        binding.local = static_cast<int16_t>(index);
        if constexpr (kFollow) {
            const uint64_t referred = local.head & kTypeReference ? local.value : 0;
            same = same && hidden == kNoSlot && kept->kind[index - first] == kind &&
                   kept->referred[index - first] == referred;
        }
    }
    if constexpr (kFollow) {
        if (same && total > 0)
            SymLevelGen[at] = kept->to;
        else
            StepQuickLocals(*kept, serial, first, total, from, followable);
    }
    g_Localvarcnt = end;
    if (g_localpeak < end)
        g_localpeak = end;
    if constexpr (kFollow) {
        if (total > 0) { // a SUB of no parameters: the level takes no step
            g_StructArg = struct_type; // as the frame's locals are all that a call made from it makes
            SymLevelMade(at);
            PublishScalar(end - 1);
        }
    } else {
        g_StructArg = struct_type;
        SymNoteLevelMadeBy(serial, first, blocks ? -1 : end, at); // a new generation, which a block of its own needs too
        PublishScalar(end - 1);
    }
    return last;
}

} // namespace quick_bind

[[gnu::always_inline]] inline bool QuickCall::Start(const RoutineLayout& layout, bool result)
{
    const bool short_result = result && layout.result.is_scalar;
    const ReadyFrame* const frame = KeptReadyFrame(layout, short_result);
    return frame && Started(layout, *frame, result, short_result);
}

[[gnu::always_inline]] inline bool QuickCall::Started(const RoutineLayout& layout, const ReadyFrame& frame,
                                                     bool result, bool short_result)
{
    // As ScalarLocalsFit will find the room and the level once the frame is pushed, a level above this one, where the
    // level then has no local yet, so that no name of the frame has one there.
    const int first = g_Localvarcnt;
    if (!SymBindings || SymTextLocals != 0 || first + layout.parameter_count + result >= maxlocalvars ||
        (first != 0 && g_slotrec[first - 1]->level > g_LocalIndex))
        return false;
    layout_ = &layout;
    frame_ = &frame;
    short_result_ = short_result;
    return true;
}

[[gnu::always_inline]] inline void QuickCall::Finish(int given)
{
    const int parameters = layout_->parameter_count;
    total_ = parameters + short_result_;
    if (given >= total_) // every local has its value, as at nearly every SUB's call
        return;
    // A FUNCTION's every parameter given its argument: only the result is left, whose head the frame has. (Testing for
    // the result first would cost every SUB's call a test more.)
    if (given == parameters) [[likely]]
        locals_[given] = {.value = 0, .head = frame_->result_head};
    else
        FinishUngiven(given);
}

[[gnu::always_inline]] inline bool QuickCall::Take(const RoutineLayout& layout, const CompiledArguments& given,
                                                   bool result)
{
    if (g_option_profiling || given.count > layout.parameter_count)
        return false;
    if (!Start(layout, result) || frame_->strings)
        return false;
    const ReadyFrame* const frame = frame_;
    copies_ = 0;
    // Every parameter given a number, or a variable of its own type that it refers to, as a recursion's calls mostly
    // are: nothing to refuse, and BindTaken makes each local from its word.
    if (given.count == layout.parameter_count && !given.elements) [[likely]] {
        bool alike = true;
        for (unsigned references = given.references; references != 0; references &= references - 1) {
            const int i = std::countr_zero(references);
            uint64_t word;
            std::memcpy(&word, static_cast<const uint8_t*>(given.words) + i * sizeof(uint64_t), sizeof word);
            alike = alike && reinterpret_cast<const VarSlot*>(word)->ValueType() ==
                                 (frame->locals[i].header.type & kValueTypeMask);
        }
        if (alike) {
            numbers_ = &given;
            total_ = given.count + short_result_;
            return true;
        }
    }
    numbers_ = nullptr;
    const auto* words = static_cast<const uint8_t*>(given.words);
    VarSlot* const* array = given.arrays;
    for (int i = 0; i < given.count; ++i, words += sizeof(uint64_t)) {
        const uint16_t bit = 1 << i;
        uint64_t word;
        std::memcpy(&word, words, sizeof word);
        const ReadyLocal& ready = frame->locals[i];
        if (!((given.references | given.elements) & bit)) {
            // A number, converted as ScalarArgument converts it, without the records that a variable would need.
            const bool to_integer = (ready.header.type & kValueTypeMask) == kTypeInteger;
            uint64_t made = word;
            if (given.floats & bit) {
                if (to_integer)
                    made = static_cast<uint64_t>(Value::Float(std::bit_cast<double>(word)).AsInteger());
            } else if (!to_integer) {
                made = std::bit_cast<uint64_t>(Value::Integer(static_cast<int64_t>(word)).AsFloat());
            }
            locals_[i] = {.value = made, .head = ready.head};
            continue;
        }
        const bool element = given.elements & bit;
        VarSlot& slot = *(element ? *array++ : reinterpret_cast<VarSlot*>(word));
        void* const data = element ? reinterpret_cast<void*>(word) : slot.Data();
        if (slot.ValueType() == (ready.header.type & kValueTypeMask)) {
            // The variable itself, referred to as ScalarArgument refers to it.
            locals_[i] = {.value = reinterpret_cast<uintptr_t>(data), .head = ReferringHead(ready.head, slot.size)};
            continue;
        }
        const Variable variable{
            .data = data, .slot = &slot, .type = static_cast<uint8_t>(slot.ValueType()), .size = slot.size};
        uint32_t head = ready.head;
        uint64_t made = 0;
        if (!ScalarArgument(ready.header.type & kValueTypeMask, ready.passing, variable, Value{}, head, made))
            return false;
        locals_[i] = {.value = made, .head = head};
    }
    Finish(given.count);
    return true;
}

// What QuickCall reads at the place of a call's arguments, worked out at the first call from there: for each argument
// its kind, where it starts, and the canon of its name or its number, so that a call from there looks at one entry and
// reads no text. A list that holds any other kind is kept as one that QuickCall does not take.
// kNameAndName's name behind the operator.
struct SecondName {
    int16_t canon;
    uint8_t suffix; // the type of its suffix, 0 for none
    uint8_t place;  // as QuickList::places_frame says
};

struct QuickArgument {
    ArgumentPlace::Kind kind;
    uint8_t start;  // from the list's start
    uint8_t token;  // kNameAndNumber's and kNameAndName's operator
    uint8_t suffix; // the type of the name's suffix, 0 for none
    int16_t canon;
    uint8_t number_type; // the number's, as its value has it
    uint8_t place;       // kLoneVariable's, kNameAndNumber's and kNameAndName's: as QuickList::places_frame says
    union {
        int64_t number_bits; // kLiteral: the count of its characters
        SecondName second;   // kNameAndName
        struct {
            LoneCall call;
            uint8_t end; // from the argument's start
        } lone;              // kOther, where the list notes it unkept: the call that the argument is
    };

    Value Number() const { return {.i = number_bits, .type = number_type}; }
};
static_assert(sizeof(QuickArgument) == 16);
constexpr int kQuickArguments = QuickCall::kMostArguments;

struct QuickList {
    // Null where the list is not one that QuickCall takes; tagged (Evaluated) where it takes it through the evaluator,
    // which the common calls need not tell apart from one that it does not take.
    const RoutineLayout* layout;
    uint32_t bindings; // SymBindGenG when the canons were taken
    uint8_t count;
    uint8_t end;    // where `p` goes, from the list's start
    uint8_t unkept; // by argument: a lone call of a FUNCTION (QuickArgument::lone), made without the evaluator
    uint8_t place_notes; // times that the places below were looked for, at most kMostPlaceNotes
    // The ready frame that the last call from here was made from, and its serial then. While the frame has not been
    // worked out again since, it is still the one that KeptReadyFrame finds for the same OPTION DEFAULT and result:
    // the list holds for one program and one binding cache, the frame was worked out for them, and working it out
    // anew, for these or for another routine, gives it another serial. A list that holds none points to `kNoFrame`.
    const ReadyFrame* frame;
    uint32_t serial; // 0 for none: no frame's serial once it has been worked out with kept facts
    // Where the call is made at a level that a routine's ready frame made (a recursion's every depth), the frame as it
    // was worked out (LevelFrame), 0 for none, with each argument that is a variable, alone or with an operator and a
    // number, noted with its place among that level's locals: while the level is still all that the frame made, each
    // such name means the same local at every depth, so that it is read from its place without a look at its binding.
    uint32_t places_frame;
    // Where the call is one that a FUNCTION of numbers makes by its placed way (RunPlacedFunction), every argument
    // placed as above and of a kind that its parameter takes as the quick call would, with nothing that could send the
    // call elsewhere: the serial of the frame that the list keeps, as it was when that was worked out; else 0. Then, by
    // argument, how its local is made (LeanArgument).
    uint32_t lean_serial;
    uint8_t lean[kQuickArguments];
    uint8_t worked_out; // by argument: those of LeanArgument::kWorkedOut and kFloatAndNumber
    uint8_t strings;    // by argument: those given to a string parameter, a kStringLiteral or a kStringVariable
    // Where the list is one that a FUNCTION of numbers takes by its way for calls in its arguments
    // (RunCalledFunction): each argument a lone call (`unkept`) or a number, or before the first call a variable to a
    // BYVAL parameter or a variable with an operator and a number, none of them to a BYREF parameter, and every
    // parameter a number.
    bool lean_calls;
    // Where each of its calls has been found to be of a FUNCTION whose result is a number of a type of its own, as
    // it stays while the list holds.
    bool calls_numbers;
    QuickArgument arguments[kQuickArguments];
};

// How the placed way makes a parameter's local from its argument: the number as it stands, the placed variable itself
// (or its value where the parameter is BYVAL or the variable a constant), an integer and a whole number or another
// integer added or taken away; or, where the argument needs an operator or a conversion that may fail, from its value
// worked out before the level is made, as the quick call works it out, a float with a float added, taken away or
// multiplied by its own steps. A SUB's string parameter is given a literal, copied, or a string local at its place,
// referred to or copied as the quick call takes it.
enum class LeanArgument : uint8_t {
    kWorkedOut,
    kFloatAndNumber,
    kNumber,
    kVariable,
    kIntegerAndNumber,
    kIntegerAndName,
    kStringLiteral,
    kStringVariable
};
constexpr int kMostPlaceNotes = 8;
// A place's bits: the local's index among the level's, whether it is a float (else an integer), and whether the
// argument is that integer with an integer added or taken away.
constexpr uint8_t kPlacedIndex = 0x0F;
constexpr uint8_t kPlacedFloat = 0x80;
constexpr uint8_t kPlacedIntegerSum = 0x40;
constexpr uint8_t kPlacedString = 0x20; // a string local given alone, in a list that gives strings their arguments
static_assert(QuickCall::kMostLocals <= kPlacedIndex);

namespace quick_read {

// The lists kept by their places.
extern PositionCache<QuickList, 32, 2> quick_lists;

// The tag of a list that QuickCall takes through the evaluator.
inline const RoutineLayout* Evaluated(const RoutineLayout& layout)
{
    static_assert(alignof(RoutineLayout) > 1);
    return reinterpret_cast<const RoutineLayout*>(reinterpret_cast<uintptr_t>(&layout) | 1);
}

// The tag of a list that two names and an operator keep from the common calls' way: Read takes it apart.
inline const RoutineLayout* Named(const RoutineLayout& layout)
{
    static_assert(alignof(RoutineLayout) > 2);
    return reinterpret_cast<const RoutineLayout*>(reinterpret_cast<uintptr_t>(&layout) | 2);
}

// The tag of a list that gives a string parameter its argument, and may hold two names and an operator besides.
inline const RoutineLayout* Stringed(const RoutineLayout& layout)
{
    static_assert(alignof(RoutineLayout) > 4);
    return reinterpret_cast<const RoutineLayout*>(reinterpret_cast<uintptr_t>(&layout) | 4);
}

// The list at `p` worked out, as CallArguments would read it, and kept for its place.
QuickList KeepQuickList(const RoutineLayout& layout, Text p);

// The scalar that the binding of this canon names, where a reference with this suffix may name it, as LoneScalar finds
// it; else null.
[[gnu::always_inline]] inline VarSlot* QuickScalar(int canon, int suffix)
{
    const int index = BoundSlotIndex(SymBindings[canon]);
    if (index == kNoSlot)
        return nullptr;
    VarSlot* const slot = g_slotrec[index];
    return slot->IsArray() || (slot->type & kTypeStruct) || !SuffixFits(*slot, suffix) ? nullptr : slot;
}

[[gnu::always_inline]] inline VarSlot* QuickScalar(const QuickArgument& argument)
{
    return QuickScalar(argument.canon, argument.suffix);
}

// The value of a kFormed argument that starts at `start`, read by its named form as the evaluator would read it; one of
// type 0 where the form is not kept or a name is not what it found, which leaves the argument to the full way.
Value ReadFormed(Text start);

// Works out two names and an operator for this parameter, as Read works out a name and a number, apart from the other
// kinds' way; false where they are not two numbers that the binding cache knows.
bool ReadNames(const QuickArgument& argument, const ReadyLocal& parameter, QuickCall::Local& local);

// Where the list has just been read by name at a level whose locals a routine's ready frame made, notes the place of
// each of its variables among those locals; where one is not among them, as a global is, or is not a number, the list
// keeps none. A list is looked at so a few times, whatever the level, and then no more: where its first calls are
// made at such a level, as a recursion's are from its second depth on, it is noted there. Under the tests' switch of
// kept facts no level is noted as a frame's, so no list is noted.
void NoteArgumentPlaces(QuickList& list);

// The list's arguments read from their places among the running level's locals, as ReadListed reads them by name:
// each such local is a number, of the type that its place notes, and a value or a reference at one call and the other
// at the next.
// With `kFormed`, the list may hold kFormed arguments, which are read by their named forms. With `strings`, a list
// that gives string parameters their arguments: a string local is noted kPlacedString, and passed to a string
// parameter alone, whose local `strings(argument, ready, index, slot)` makes from the slot found at its place, or from
// the argument itself where that is no variable (null), as a literal or an element is; a string given to a number or a
// number to a string is for the full way.
template <bool kFormed, typename Strings = std::nullptr_t>
[[gnu::always_inline]] inline bool ReadPlaced(const QuickList& list, const ReadyFrame& frame, Text p,
                                              QuickCall::Local* out, const Strings& strings = nullptr)
{
    constexpr bool kStrings = !std::is_same_v<Strings, std::nullptr_t>;
    VarSlot* const* const locals = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    const int count = list.count;
    for (int i = 0; i < count; ++i) {
        const QuickArgument& argument = list.arguments[i];
        const ReadyLocal& ready = frame.locals[i];
        const LocalDeclaration::Passing passing = ready.passing;
        const int type = ready.header.type & kValueTypeMask;
        if constexpr (kStrings) {
            const bool lone = argument.kind == ArgumentPlace::Kind::kLoneVariable && argument.canon >= 0;
            const bool string_place = lone && (argument.place & kPlacedString);
            if (type == kTypeString) {
                if (lone && !string_place)
                    return false;
                if (!strings(argument, ready, i, lone ? locals[argument.place & kPlacedIndex] : nullptr))
                    return false;
                continue;
            }
            if (string_place)
                return false;
        }
        Value given{};
        if (argument.kind == ArgumentPlace::Kind::kNumber) {
            if (passing == LocalDeclaration::Passing::ByReference)
                return false;
            given = argument.Number();
        } else if (kFormed && argument.kind == ArgumentPlace::Kind::kFormed) {
            // Never by reference, as the list was kept.
            given = ReadFormed(p + argument.start);
            if (given.type == 0)
                return false;
        } else {
            const uint8_t place = argument.place;
            VarSlot& slot = *locals[place & kPlacedIndex];
            void* const data = slot.type & kTypeReference ? static_cast<void*>(slot.value.p) : &slot.value;
            const int slot_type = place & kPlacedFloat ? kTypeFloat : kTypeInteger;
            if (argument.kind == ArgumentPlace::Kind::kNameAndName) {
                // As ReadNames works them out: the two numbers' value, passed by value.
                if (passing == LocalDeclaration::Passing::ByReference)
                    return false;
                const uint8_t second_place = argument.second.place;
                VarSlot& other = *locals[second_place & kPlacedIndex];
                const void* const other_data =
                    other.type & kTypeReference ? static_cast<const void*>(other.value.p) : &other.value;
                if ((place & kPlacedIntegerSum) && type == kTypeInteger) {
                    const auto left = static_cast<uint64_t>(*static_cast<const int64_t*>(data));
                    const auto right = static_cast<uint64_t>(*static_cast<const int64_t*>(other_data));
                    const bool add = static_cast<Operator>(argument.token) == Operator::Add;
                    out[i] = {.value = add ? left + right : left - right, .head = ready.head};
                    continue;
                }
                const Value applied =
                    ApplyOperator(static_cast<Operator>(argument.token), LoadValue(data, slot_type),
                                  LoadValue(other_data, second_place & kPlacedFloat ? kTypeFloat : kTypeInteger));
                uint32_t head = ready.head;
                uint64_t value = 0;
                if (!ScalarArgument(type, LocalDeclaration::Passing::ByValue, Variable{}, applied, head, value))
                    return false;
                out[i] = {.value = value, .head = head};
                continue;
            }
            if (argument.kind == ArgumentPlace::Kind::kNameAndNumber) {
                if (passing == LocalDeclaration::Passing::ByReference)
                    return false;
                if ((place & kPlacedIntegerSum) && type == kTypeInteger) {
                    // As the operator makes it, wrapping.
                    const auto left = static_cast<uint64_t>(*static_cast<const int64_t*>(data));
                    const auto right = static_cast<uint64_t>(argument.number_bits);
                    const bool add = static_cast<Operator>(argument.token) == Operator::Add;
                    out[i] = {.value = add ? left + right : left - right, .head = ready.head};
                    continue;
                }
                given = ApplyOperator(static_cast<Operator>(argument.token), LoadValue(data, slot_type),
                                      argument.Number());
            } else {
                // The variable itself where it is passed by reference and of the parameter's type, as ScalarArgument
                // refers to it; else its value, converted.
                if (slot.IsConstant() && passing == LocalDeclaration::Passing::ByReference)
                    return false; // which the full way refuses
                if (passing != LocalDeclaration::Passing::ByValue && !slot.IsConstant()) {
                    if (slot_type == type) {
                        out[i] = {.value = reinterpret_cast<uintptr_t>(data),
                                  .head = ReferringHead(ready.head, slot.size)};
                        continue;
                    }
                    if (passing == LocalDeclaration::Passing::ByReference)
                        return false;
                }
                given = LoadValue(data, slot_type);
            }
        }
        uint32_t head = ready.head;
        uint64_t value = 0;
        if (!ScalarArgument(type, passing, Variable{}, given, head, value))
            return false;
        out[i] = {.value = value, .head = head};
    }
    return true;
}

} // namespace quick_read

// Start's way for a list that keeps the frame of its last call, which it then keeps where the kept facts are on.
[[gnu::always_inline]] inline bool QuickCall::StartFrom(const RoutineLayout& layout, QuickList& list, bool result)
{
    const bool short_result = result && layout.result.is_scalar;
    const ReadyFrame* frame = list.frame;
    if (frame->serial != list.serial || frame->default_type != DefaultType || frame->with_result != short_result)
        [[unlikely]] {
        frame = KeptReadyFrame(layout, short_result);
        if (!frame)
            return false;
        if (frame->serial != 0) {
            list.frame = frame;
            list.serial = frame->serial;
        }
    }
    return Started(layout, *frame, result, short_result);
}

// Read's way with the list, which with `kNames` may hold two names and an operator, and with `kStrings` give string
// parameters their arguments.
template <bool kNames, bool kStrings>
[[gnu::always_inline]] inline bool QuickCall::ReadListed(const RoutineLayout& layout, QuickList& list, Text& p,
                                                         bool result)
{
    if (!StartFrom(layout, list, result))
        return false;
    const ReadyFrame* const frame = frame_;
    copies_ = 0;
    temporary_ = 0;
    const int count = list.count;
    // At a level that the frame noted with the list made, as at a recursion's every depth, the variables are read
    // from their places.
    const bool placed = list.places_frame != 0 && SymLevelMadeBy(list.places_frame);
    if (placed) {
        if constexpr (kStrings) {
            if (!ReadPlacedStrings(list, p))
                return false;
        } else {
            if (!quick_read::ReadPlaced<kNames>(list, *frame, p, locals_))
                return false;
        }
        p += list.end;
        Finish(count);
        return true;
    }
    for (int i = 0; i < count; ++i) {
        const QuickArgument& argument = list.arguments[i];
        const ReadyLocal& ready = frame->locals[i];
        const LocalDeclaration::Passing passing = ready.passing;
        if constexpr (kStrings) {
            if ((ready.header.type & kValueTypeMask) == kTypeString) {
                if (!ReadString(argument, ready, p, i))
                    return false;
                continue;
            }
        }
        Variable variable;
        Value given{};
        if (argument.kind == ArgumentPlace::Kind::kNumber) {
            if (passing == LocalDeclaration::Passing::ByReference)
                return false;
            given = argument.Number();
        } else if (kNames && argument.kind == ArgumentPlace::Kind::kNameAndName) {
            if (passing == LocalDeclaration::Passing::ByReference ||
                !quick_read::ReadNames(argument, ready, locals_[i]))
                return false;
            continue;
        } else if (kNames && argument.kind == ArgumentPlace::Kind::kFormed) {
            // Never by reference, as the list was kept: the value, as the evaluator would have given it.
            given = quick_read::ReadFormed(p + argument.start);
            if (given.type == 0)
                return false;
        } else {
            VarSlot* const slot = quick_read::QuickScalar(argument);
            if (!slot)
                return false;
            if (argument.kind == ArgumentPlace::Kind::kNameAndNumber) {
                if (passing == LocalDeclaration::Passing::ByReference || !(slot->type & kTypeNumber))
                    return false;
                // An integer plus or minus a whole number given to an integer, as `n% - 1` is: the sum as the
                // operator makes it, wrapping, taken as ScalarArgument takes it, without the operator's dispatch.
                const auto op = static_cast<Operator>(argument.token);
                if (slot->ValueType() == kTypeInteger && argument.number_type == kTypeInteger &&
                    (ready.header.type & kValueTypeMask) == kTypeInteger &&
                    (op == Operator::Add || op == Operator::Subtract)) {
                    const auto left = static_cast<uint64_t>(*static_cast<const int64_t*>(slot->Data()));
                    const auto right = static_cast<uint64_t>(argument.number_bits);
                    locals_[i] = {.value = op == Operator::Add ? left + right : left - right, .head = ready.head};
                    continue;
                }
                given = ApplyOperator(static_cast<Operator>(argument.token), LoadValue(slot->Data(), slot->ValueType()),
                                      argument.Number());
            } else if (passing == LocalDeclaration::Passing::ByValue || slot->IsConstant()) {
                if (passing == LocalDeclaration::Passing::ByReference)
                    return false; // a constant, which the full way refuses
                given = LoadValue(slot->Data(), slot->ValueType());
            } else {
                variable = {.data = slot->Data(),
                            .slot = slot,
                            .type = static_cast<uint8_t>(slot->ValueType()),
                            .size = slot->size};
            }
        }
        uint32_t head = ready.head;
        uint64_t value = 0;
        if (!ScalarArgument(ready.header.type & kValueTypeMask, passing, variable, given, head, value))
            return false;
        locals_[i] = {.value = value, .head = head};
    }
    if (list.place_notes < kMostPlaceNotes) [[unlikely]]
        quick_read::NoteArgumentPlaces(list);
    p += list.end;
    Finish(count);
    return true;
}

[[gnu::always_inline]] inline bool QuickCall::Read(const RoutineLayout& layout, Text& p, bool result, QuickList* found)
{
    if (g_option_profiling)
        return false;
    QuickList* kept = found ? found : quick_read::quick_lists.Find(p);
    QuickList unkept;
    if (!kept || kept->bindings != SymBindGenG) [[unlikely]] {
        unkept = quick_read::KeepQuickList(layout, p);
        kept = &unkept;
    }
    if (kept->layout != &layout) [[unlikely]] {
        if (kept->layout == quick_read::Named(layout))
            return ReadNamed(layout, *kept, p, result);
        if (kept->layout == quick_read::Stringed(layout))
            return ReadStrings(layout, *kept, p, result);
        return kept->layout == quick_read::Evaluated(layout) && ReadEvaluated(layout, p, result);
    }
    return ReadListed<false, false>(layout, *kept, p, result);
}

[[gnu::always_inline]] inline VarSlot* QuickCall::Bind()
{
    if (copies_) [[unlikely]]
        TakeStringBlock();
    const ReadyFrame& ready = *frame_;
    const int total = total_;
    // A recursion, where every depth is a level of its own, is not followed; nor is a level with a block of its own,
    // whose address is no part of a step, as the full way has it.
    const bool follow = SymStartCall(layout_->following) && !copies_ &&
                        !(total > 0 && SymBindings[ready.locals[0].canon].local != kNoSlot);
    // The last local made, which is the result where there is one.
    const Local* const locals = locals_;
    const auto local_at = [locals](int k) __attribute__((always_inline)) -> const Local& { return locals[k]; };
    VarSlot* last;
    if (follow) [[likely]] {
        last = quick_bind::MakeQuickLocals<true>(ready, total, local_at);
        SymNoteCallMade(layout_->following, g_LocalIndex);
    } else {
        last = quick_bind::MakeQuickLocals<false>(ready, total, local_at, copies_ != 0);
    }
    return short_result_ ? last : nullptr;
}

[[gnu::always_inline]] inline VarSlot* QuickCall::BindTaken()
{
    if (!numbers_)
        return Bind();
    // Each number converted as Take converts it, as its local is made: the last, where the call makes a result, is
    // that result, of no value.
    const ReadyFrame& ready = *frame_;
    const int total = total_;
    const int parameters = numbers_->count;
    const auto* const words = static_cast<const uint8_t*>(numbers_->words);
    const unsigned references = numbers_->references;
    const unsigned converted = (numbers_->floats ^ ready.float_parameters) & ~references;
    const auto local_at = [&](int k) __attribute__((always_inline)) -> Local {
        if (k == parameters)
            return {.value = 0, .head = ready.result_head};
        Local local = quick_bind::TakenLocal(ready, words, references, k);
        if (converted >> k & 1) [[unlikely]] {
            if (ready.float_parameters >> k & 1)
                local.value = std::bit_cast<uint64_t>(Value::Integer(static_cast<int64_t>(local.value)).AsFloat());
            else
                local.value = static_cast<uint64_t>(Value::Float(std::bit_cast<double>(local.value)).AsInteger());
        }
        return local;
    };
    const bool follow = SymStartCall(layout_->following) &&
                        !(total > 0 && SymBindings[ready.locals[0].canon].local != kNoSlot);
    VarSlot* last;
    if (follow) [[likely]] {
        last = quick_bind::MakeQuickLocals<true>(ready, total, local_at);
        SymNoteCallMade(layout_->following, g_LocalIndex);
    } else {
        last = quick_bind::MakeQuickLocals<false>(ready, total, local_at);
    }
    return short_result_ ? last : nullptr;
}

} // namespace fw

#pragma GCC visibility pop
