// What the executor keeps of each record while it runs the stream: its decoded form, the addresses of its variables
// and where its jumps lead, in a cache beside the image, which may lie in flash. Firmware thread only.
#pragma once

#include <array>
#include <cstdint>

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/stream/stream_image.h"
#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/text.h"
#include "firmware/interpreter/variables.h"

#pragma GCC visibility push(hidden)

namespace fw::stream {

// A value on the stack: the compiler knows which member it is.
union Slot {
    int64_t i;
    double f;
    const uint8_t* s;
};

// Operations that only the decoded form of a record holds, each doing the work of the operations of the image whose
// words follow it: those words stay as they were, so that a jump to any of them still runs them.
enum class Fused : uint8_t {
    LoadLoad = static_cast<uint8_t>(Op::Gosub) + 1, // Load a, Load b
    StoreEnd,            // Store a, End
    StoreAtEnd,          // StoreAt, End
    LoadElement,         // Load i, Index of an integer, Element a with one index
    LoadElementAddress,  // Load i, Index of an integer, ElementAddress a with one index
    IndexElement,        // Index of an integer, Element a with one index
    IndexElementAddress, // Index of an integer, ElementAddress a with one index
    // Load b, then the operation on the value below and b
    LoadAddFloat,
    LoadSubtractFloat,
    LoadMultiplyFloat,
    LoadAddInteger,
    LoadSubtractInteger,
    LoadMultiplyInteger,
    LoadIndex, // Load i, Index of an integer
    // Load a, then the operation with the literal that follows it
    LoadAddIntegerConstant,
    LoadSubtractIntegerConstant,
    LoadMultiplyIntegerConstant,
    LoadIntegerOperatorConstant,
    LoadElement2,         // Load j, Index of an integer, Element a with two indices, the first already below
    LoadElementAddress2,  // Load j, Index of an integer, ElementAddress a with two indices
    IndexElement2,        // Index of an integer, Element a with two indices
    IndexElementAddress2, // Index of an integer, ElementAddress a with two indices
    LoadLoadElement2,        // Load i, Index of an integer, then as LoadElement2
    LoadLoadElementAddress2, // Load i, Index of an integer, then as LoadElementAddress2
    DivideFloat,          // FloatOperator "/"
    DivideFloatConstant,  // FloatOperatorConstant "/"
    MultiplyAddFloat,      // MultiplyFloat, AddFloat
    MultiplySubtractFloat, // MultiplyFloat, SubtractFloat
    LoadLoadMultiplyFloat,         // Load a, Load b, MultiplyFloat
    LoadLoadMultiplyAddFloat,      // Load a, Load b, MultiplyFloat, AddFloat
    LoadLoadMultiplySubtractFloat, // Load a, Load b, MultiplyFloat, SubtractFloat
    ConstantStoreEnd,     // Constant, Store a, End
    ConstantStoreAtEnd,   // Constant, StoreAt, End
    // IntegerOperatorConstant for MOD and "\" by a literal that is neither 0 nor -1, which need no check; Load a first
    ModConstant,
    DivideIntegerConstant,
    LoadModConstant,
    LoadDivideIntegerConstant,
    // A comparison that pushes its truth, with the relation of its operand built in: six of each
    CompareIntegerRelations,
    CompareFloatRelations = CompareIntegerRelations + kRelations,
    CompareIntegerConstantRelations = CompareFloatRelations + kRelations, // Constant first
    CompareFloatConstantRelations = CompareIntegerConstantRelations + kRelations,
    LoadCompareIntegerConstantRelations = CompareFloatConstantRelations + kRelations, // Load a, Constant first
    // A comparison and its jump with the relation of its operand built in: six of each, in the order of Relation
    CompareJumpIntegerRelations = LoadCompareIntegerConstantRelations + kRelations,
    CompareJumpIntegerConstantRelations = CompareJumpIntegerRelations + kRelations,
    CompareJumpFloatRelations = CompareJumpIntegerConstantRelations + kRelations,
    CompareJumpFloatConstantRelations = CompareJumpFloatRelations + kRelations,
    LoadCompareJumpIntegerConstantRelations = CompareJumpFloatConstantRelations + kRelations, // Load a first
    // Before the first word of code that may run other records, which may take its entry meanwhile: the code goes on
    // on a copy of the entry (Pin), so that a record whose code runs none pays no test for it. Code that only calls
    // FUNCTIONs begins without it and takes the copy at its first call.
    PinRecord = LoadCompareJumpIntegerConstantRelations + kRelations,
    StringFunction, // SpliceFunction of a form that the executor works out without the handler (DirectStringFunction)
    LoadSlotSlot,   // LoadSlot a, LoadSlot b: two variables passed as themselves, one after the other
    LogicJump,      // Logic, JumpIfZeroInteger: two integers joined bit by bit, and the jump where the result is zero
    // Load a, Load b, then a comparison of the two integers, with its relation built in: six of each
    LoadLoadCompareIntegerRelations,
    LoadLoadCompareJumpIntegerRelations = LoadLoadCompareIntegerRelations + kRelations, // and its jump
    // End, StoreEnd and ConstantStoreEnd of a record that an END FUNCTION alone follows, in a record of its own: the
    // way on to it and its way out of the body taken together.
    EndFunctionNext = LoadLoadCompareJumpIntegerRelations + kRelations,
    StoreEndFunctionNext,
    ConstantStoreEndFunctionNext,
    // The same where a record of an End alone, as an END IF's, stands between
    EndFunctionThrough,
    StoreEndFunctionThrough,
    ConstantStoreEndFunctionThrough,
    GotoEndFunction, // Goto to an END FUNCTION alone in its record, as from an ELSE to the END IF that ends a body
    // End, StoreEnd and ConstantStoreEnd of a record that an ELSE or ELSEIF follows whose Goto leads to such an END
    // FUNCTION, as the last statement of a block IF's first branch: the way through the ELSE and out of the body
    EndFunctionElse,
    StoreEndFunctionElse,
    ConstantStoreEndFunctionElse,
    // The last CallFunction of a record that calls several: the same call, whose operation after it is fetched by a
    // jump of its own, so that it goes on to what follows it without taking the other calls' place in the processor's
    // foresight of that jump.
    CallFunctionAgain,
};
static_assert(static_cast<int>(Fused::CallFunctionAgain) < 256);

inline constexpr int kGotoCommand = GetCommandValue("GoTo");
inline constexpr int kGosubCommand = GetCommandValue("GoSub");

// A number that no operation has: the code falls back where it meets it.
constexpr uint8_t kNoOperation = 64;

using BindingCanons = std::array<int16_t, kMaxBindings>;

// A record as the executor reads it, decoded once, with what it found the last time it ran: the addresses of its
// variables, valid while the generation of the bindings at that level stays, and where its last jump led. The image
// may lie in flash, so this lives beside it.
struct RecordCache {
    const uint8_t* record;
    Text start;
    Text end;
    const uint8_t* following; // the next record in sequence, past the parts of a single-line IF
    RecordCache* following_entry; // the entry that `following` takes
    const uint8_t* operations; // decoded, in `record_code`, from PinRecord where it begins with one; null for a record without code
    const uint8_t* entries;    // of the bindings
    Text token;                // the command token, or the name of the SUB called
    uint16_t flags;
    uint8_t command_offset;
    uint8_t binding_count;
    uint8_t calls; // RunsRecords: its code may run other records before it ends, which may take this entry
    int command;
    // The ready frame (ReadyFrame::serial) of the level where the places of its variables in `record_places` were
    // noted, 0 for none; `all_in_frame` where each of them is a local of that frame (kValuesInFrame where the code
    // takes the value of each, kSlotsInFrame where it takes the slot of one at least).
    uint32_t places_frame;
    uint64_t generation; // kUnknown: the bindings are not known
    Text jumped_to;
    const uint8_t* target; // the record of `jumped_to`
    RecordCache* target_entry;
    Text line_to;          // of a GOTO or GOSUB to a line number, once it has run
    bool line_by_text;     // a GOTO or GOSUB whose target its handler must work out
    uint8_t selector;      // 0 before the executor looked at its statement, else a SelectorForm
    // A bit for each binding that its code reads or writes as a number's value, neither a slot, an array nor a string:
    // its address is the variable's value, or what the variable refers to. Worked out with `canons`.
    uint16_t plain_scalars;
    // Where its variables mix a frame's locals with others: SymBindGenG + 1 where those others were last found, at a
    // level that the frame of `places_frame` made, 0 for none. They are the same variables at every such level while
    // the globals stay, as no such level holds a local of their names.
    uint32_t outside_globals;
    std::array<void*, kMaxBindings> bound;
    int code_words;
    // The type of the variable that each binding found the last time, 0 before, under the default type of names
    // without a suffix that `known_default` gives.
    std::array<uint8_t, kMaxBindings> known_types;
    uint8_t known_default;
    bool keeps_memory; // its code takes no temporary memory, which the statement loop would give back after it
    uint8_t all_in_frame;
    // The canons of its bindings' names, once they are known: the entry's own in `record_canons`, for the binding
    // cache of the globals of `canons_globals` (SymBindGenG), which keeps a name's canon for as long as it lives; a new
    // cache comes with a change of the globals.
    uint32_t canons_globals;
    BindingCanons* canons;
};
// The words of code, after the word of PinRecord where the code may run other records (RecordCache::calls).
using DecodedCode = std::array<uint16_t, kMaxCodeWords + 1>;
static_assert(sizeof(RecordCache) == 256);
// On the RP2350, whose programs the stream runs, a loop of a few hundred statements keeps all its records.
constexpr int kRecordCaches = kChip == Chip::RP2350 ? 1024 : 256;
constexpr uint64_t kUnknown = ~uint64_t{0}; // a generation that BindingGeneration never gives
extern std::array<RecordCache, kRecordCaches> record_caches;
extern std::array<DecodedCode, kRecordCaches> record_code; // of the entry with the same index
extern std::array<BindingCanons, kRecordCaches> record_canons; // of the entry with the same index

// Where the variables of an entry's record lie among the locals of a level that a routine's ready frame made, as the
// record found them at a level that the frame of `RecordCache::places_frame` made: each the place of the local from
// the frame's first, with kPlacedSlot where the code takes the slot itself rather than the number's value, or
// kNotInFrame for a variable that is found by its name, as an array is.
inline constexpr uint8_t kNotInFrame = 0xFF;
inline constexpr uint8_t kPlacedSlot = 0x80;
inline constexpr uint8_t kValuesInFrame = 1;
inline constexpr uint8_t kSlotsInFrame = 2;
using FramePlaces = std::array<uint8_t, kMaxBindings>;
extern std::array<FramePlaces, kRecordCaches> record_places; // of the entry with the same index
extern const uint8_t* cached_image; // the start of the area whose records they are

void Decode(RecordCache& cache, const uint8_t* at);

// What of a record's code may run other records before it ends (`RecordCache::calls`).
enum RunsRecords : uint8_t {
    kRunsNone = 0,
    kRunsFunctions = 1, // only its calls of FUNCTIONs, after each of which the entry is decoded again where it was taken
    kRunsAny = 2,       // a built-in function or command too, whose handler may run them
};

// Whether the operations of the image at `words` can raise no error.
bool CannotRaise(const uint16_t* words, int count);

// A copy of an entry, for code that calls a FUNCTION: its records may take the entry meanwhile. The copy of code of
// kRunsAny holds its operations too. The records that run meanwhile are those of deeper levels, so that one copy for
// each level serves every record whose code is running, and the stack that a recursion takes stays small.
RecordCache& Pin(const RecordCache& cache);

// Keyed by the record's place in the stream, so that where the image lies in memory changes nothing. A statement's
// record is at least 10 bytes long, so the statements of any stretch of 8 KiB, such as a loop's body, take different
// entries.
inline RecordCache* EntryFor(const uint8_t* record)
{
    const uintptr_t position = reinterpret_cast<uintptr_t>(record) - reinterpret_cast<uintptr_t>(cached_image);
    return &record_caches[position >> 3 & (kRecordCaches - 1)];
}

// Each entry has a second way, the entry half the cache away, for a record whose own entry another record of the same
// loop holds, as in a loop whose records span more than the entries reach. The record of `home` that is not there,
// found in the second way, or decoded into whichever of the two was filled the longer ago: never `keep`, the entry of a
// record that its caller still reads.
RecordCache* FindInWays(RecordCache* home, const uint8_t* record, const RecordCache* keep);

// The record's entry, `entry` being the one that it takes, else the second way of it; `keep` as FindInWays.
[[gnu::always_inline]] inline RecordCache& CacheAt(RecordCache* entry, const uint8_t* record,
                                                   const RecordCache* keep = nullptr)
{
    if (entry->record != record) [[unlikely]]
        entry = FindInWays(entry, record, keep);
    return *entry;
}

[[gnu::always_inline]] inline RecordCache& CacheOf(const uint8_t* record)
{
    return CacheAt(EntryFor(record), record);
}

// The generation as the running statements last saw it. Whatever may make variables or change the level (a handler,
// a call, a return) makes it stale.
struct Generation {
    uint64_t value = 0;
    bool stale = true;

    uint64_t Now()
    {
        if (stale)
            Refresh();
        return value;
    }

    // Straight after whatever made it stale, where nothing else can change it before the next record.
    void Refresh()
    {
        value = BindingGeneration();
        stale = false;
    }
};

// The addresses of all the variables of a record, into `bound`, each checked against what the compiler assumed of
// it; false where one is not what it assumed. A copy of an entry (Pin) is no entry of `record_caches`.
bool ResolveAll(RecordCache& cache, bool copy = false);
// The same for an entry of `record_caches` that has variables, as the executor resolves it when the level changed
// and ResolveValuesInFrame below did not find them at their places among a ready frame's locals.
bool ResolveRecord(RecordCache& cache);

// The quickest way for an entry of `record_caches` that has variables, which the executor takes inline at each new
// level of a recursion before it goes ResolveRecord's: at a level that a routine's ready frame made, a record whose
// variables are all among the locals of the same frame where it was resolved at such a level before finds each at the
// same place, without its name. A ready frame makes scalars only, each of the same type at every level: of a number's
// slot, only whether it refers to the variable given changes from one call to the next, and a slot that the code takes
// itself, as a call does for a BYREF parameter, is the local's slot. False, with nothing done, for any other record.
[[gnu::always_inline]] inline bool ResolveValuesInFrame(RecordCache& cache)
{
    if (cache.all_in_frame == 0 || !SymLevelMadeBy(cache.places_frame))
        return false;
    const FramePlaces& places = record_places[&cache - record_caches.data()];
    VarSlot* const* const slots = g_slotrec.data() + SymLevelFrames[g_LocalIndex].first;
    const int count = cache.binding_count;
    if (cache.all_in_frame == kValuesInFrame) {
        for (int i = 0; i < count; ++i) {
            VarSlot* const slot = slots[places[i]];
            cache.bound[i] = slot->IsReference() ? static_cast<void*>(slot->value.p) : &slot->value;
        }
        return true;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t place = places[i];
        VarSlot* const slot = slots[place & ~kPlacedSlot];
        cache.bound[i] = place & kPlacedSlot ? static_cast<void*>(slot)
                         : slot->IsReference()  ? static_cast<void*>(slot->value.p)
                                                : &slot->value;
    }
    return true;
}

} // namespace fw::stream

#pragma GCC visibility pop
