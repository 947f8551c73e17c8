// The slots of the variable table, and how they are emptied. Looking up and creating is in variable_lookup.cpp.
#include "firmware/interpreter/frontend.h"
#include "firmware/interpreter/variables.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/basic_string.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/evaluator.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/lent_storage.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program/type_table.h"
#include "firmware/interpreter/variable_access.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/loop_stacks.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

namespace fw {

constinit int g_OptionBase = 0;
constinit int DefaultType = kTypeFloat;
constinit bool OptionExplicit = false;
constinit bool g_DimUsed = false;
constinit int g_LocalIndex = 0;
constinit int maxlocalvars = kEdition.default_local_slots;
constinit int maxglobalvars = kVariableSlots - kEdition.default_local_slots;
constinit int g_Globalvarcnt = 0;
constinit int g_Localvarcnt = 0;
constinit int g_localpeak = 0;
constinit uint32_t g_RetiredStorage = 0;

namespace {

void SetVariableSplit(int locals)
{
    maxlocalvars = locals;
    maxglobalvars = kVariableSlots - locals;
    InitVarSlots();
}

void ClearAllVariables(bool with_psram)
{
    for (VarSlot* const slot : g_slotrec) {
        if (!slot->InUse())
            continue;
        if (with_psram || !InPsramHeap(slot->value.p))
            slot->ReleaseStorage();
        *slot = {};
    }
    InitVarSlots();
    SymBindReset();
    ClearControlStacks();
    g_LocalIndex = g_OptionBase = 0;
    g_DimUsed = false;
    ClearTempMemory();
}

// Whether the address lies in the value or the storage of a global variable.
bool GlobalHolds(VarSlot& slot, const void* address)
{
    const auto offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(slot.Data());
    return offset < static_cast<uintptr_t>(slot.ElementCount()) * slot.ElementSize();
}

// The bytes of a variable's value: its record's value field, the characters of a short string, or its block.
StorageRange ExtentOf(VarSlot& slot)
{
    const auto* const data = static_cast<const uint8_t*>(slot.Data());
    return {data, data + static_cast<size_t>(slot.ElementCount()) * slot.ElementSize()};
}

void RequireNotLent(std::string_view name, const StorageRange& storage)
{
    const char* user = nullptr;
    StorageUser::RunAll(storage, user);
    if (user)
        error("$ in use for $", name, user);
}

// The parameter stops referring to the caller's variable and keeps the value that it saw, in storage of its own. The
// copy is made first, since a lack of memory must leave it a reference.
void Detach(int index)
{
    VarSlot& parameter = *g_slotrec[index];
    const StorageRange value = ExtentOf(parameter);
    if (!parameter.IsArray() && (parameter.type & kTypeNumber)) {
        std::memcpy(&parameter.value, value.begin, sizeof parameter.value);
    } else {
        auto* const copy = GetArray<uint8_t>(value.end - value.begin);
        std::copy(value.begin, value.end, copy);
        parameter.value.p = copy;
    }
    parameter.type &= ~kTypeReference;
    NoteGlobalChange(); // the compiled stream keeps addresses
}

// The level of the statement that called the outermost FUNCTION that is running, or -1. Each frame raises the level
// by one at least, so the frame's index is at most that level.
int OutermostFunctionCaller()
{
    for (int frame = 0; frame < gosubindex; ++frame) {
        if (substack[frame] && !gosubstack[frame])
            return frame;
    }
    return -1;
}

// Parameters of the running SUBs and FUNCTIONs, and FOR loops, may point into a global whose storage is going. A
// parameter that refers into the slot itself is detached, since the slot is taken again at once; loops are forgotten.
// Returns the level of the statement that must end before the heap block may be freed: the one below the outermost
// parameter that refers into it, or the one that called the outermost FUNCTION, whose statement may hold its address
// too. -1 when the block may go at once.
int RetireStorage(VarSlot& global)
{
    const StorageRange storage = ExtentOf(global);
    RequireNotLent(global.Name(), storage);
    ++g_RetiredStorage;
    const bool in_block = global.OwnsBlock();
    int keep_until = in_block ? OutermostFunctionCaller() : -1;
    for (int index = 0; index < g_Localvarcnt; ++index) {
        const VarSlot& local = *g_slotrec[index];
        if (!local.IsReference() || !storage.Holds(local.value.p))
            continue;
        if (!in_block)
            Detach(index);
        else if (keep_until < 0 || local.level - 1 < keep_until)
            keep_until = local.level - 1;
    }
    ForgetLoopsOver(storage.begin, storage.end);
    return keep_until;
}

void FreeAfterStatement(VarSlot& global, int level)
{
    if (global.IsArray() && global.ValueType() == kTypeString)
        ForgetListArray(global.value.p);
    FreeAtLevel(global.value.p, level);
    global.value.p = nullptr;
}

} // namespace

void RequireNoGlobalLent()
{
    for (int index = maxlocalvars; index < kVariableSlots; ++index) {
        if (VarSlot& slot = *g_slotrec[index]; slot.InUse())
            RequireNotLent(slot.Name(), ExtentOf(slot));
    }
}

bool StillHolds(VarSlot& slot, const void* data)
{
    return slot.InUse() && ExtentOf(slot).Holds(data);
}

void Variable::RequireStillHeld() const
{
    if (found_at != g_RetiredStorage && slot && !StillHolds(*slot, data)) [[unlikely]]
        error("The variable no longer exists");
}

void ReleaseGlobalStorage(VarSlot& global)
{
    if (const int level = RetireStorage(global); level >= 0)
        FreeAfterStatement(global, level);
    else
        global.ReleaseStorage();
}

int VarSlot::Rank() const
{
    return std::ranges::find(dims, 0) - dims;
}

int VarSlot::ElementCount() const
{
    if (dims[0] == kBoundUnsized)
        return 0;
    int count = 1;
    for (int dimension = 0; dimension < kMaxDimensions && dims[dimension] != 0; ++dimension)
        count *= Extent(dimension);
    return count;
}

int VarSlot::ElementSize() const
{
    if (type & kTypeNumber)
        return sizeof(int64_t);
    return type & kTypeString ? size + 1 : StructType(size).Size();
}

bool VarSlot::OwnsBlock() const
{
    return HasStorage() && !IsReference() && value.p != InlineString() && InHeap(value.p);
}

void VarSlot::ReleaseStorage()
{
    if (HasStorage() && !IsReference() && value.p != InlineString()) {
        if (IsArray() && ValueType() == kTypeString)
            ForgetListArray(value.p);
        FreeMemory(value.p);
        value.p = nullptr;
    }
}

Value Variable::Get() const
{
    return LoadValue(data, type);
}

void Variable::Set(Value value) const
{
    RequireStillHeld();
    if (IsInteger())
        Integer() = value.AsInteger();
    else if (IsFloat())
        Float() = value.AsFloat();
    else
        SetString(StringView(value.AsString()));
}

void Variable::SetString(std::string_view characters) const
{
    RequireStillHeld();
    if (!IsString())
        StandardError(IsNumber() ? Err::ExpectedNumber : Err::InvalidVariable);
    StoreString(String(), characters, size);
}

namespace {

// The type, level, size and flags of a slot and its first bound, as one word; a slot has storage of its own or shared
// (HasStorage) where one of kStorageBits is set.
static_assert(offsetof(VarSlot, level) == offsetof(VarSlot, type) + 1 &&
              offsetof(VarSlot, dims) == offsetof(VarSlot, type) + 4 && std::endian::native == std::endian::little);
constexpr uint64_t kStorageBits = 0xFFFFFFFF'00000000 | kTypeString | kTypeStruct;
uint64_t HeadOf(const VarSlot& slot)
{
    uint64_t head;
    std::memcpy(&head, &slot.type, sizeof head);
    return head;
}

// The locals from the newest down to the first of a level below `level`, of which there is at least one, the levels
// from `noted` on having been noted as left empty already; each of the others is noted once.
[[gnu::noinline]] void FreeLocalsOneByOne(int level, int noted)
{
    do {
        const int index = --g_Localvarcnt;
        VarSlot& slot = *g_slotrec[index];
        if (slot.HasStorage())
            slot.ReleaseStorage();
        if (slot.level != noted)
            SymNoteLevelEmptied(noted = slot.level);
        if (SymBindings)
            SymUnlinkLocal(SymLocalLinks[index]);
        slot = {};
    } while (g_Localvarcnt > 0 && g_slotrec[g_Localvarcnt - 1]->level >= level);
}

} // namespace

// Most locals are numeric scalars or references, with no storage to give back: those of `level` itself are freed for
// as long as they are such, each slot's head read once, and the count, the cache and the links held for the whole
// loop, which clearing a slot would otherwise make the compiler read again, the level noted as left empty once.
// Whatever is left at `level` or deeper (a local with a block of its own and those below it, a deeper level that a
// stopped program left behind, every local where there is no cache) is freed one by one.
void ReleaseLocals(int level)
{
    const int count = g_Localvarcnt;
    // A level whose locals are still just the numbers and references that a ready frame made, as at every depth of a
    // recursion: the frame has said where they begin and that none needs a look, and each has a name of the cache.
    if (const int made = SymPlainFrameLocals(level, count); made >= 0) [[likely]]
        return ReleaseFrameLocals(level, count, made);
    // Most often, as at a GOSUB's return, there is none.
    if (count == 0 || g_slotrec[count - 1]->level < level)
        return;
    SymbolBinding* const bindings = SymBindings;
    VarSlot* const* const first = g_slotrec.data();
    VarSlot* const* entry = first + count;
    const SymLocalLink* link = SymLocalLinks + count;
    bool rest = true;
    if (bindings) [[likely]] {
        do {
            VarSlot& slot = *entry[-1];
            const uint64_t head = HeadOf(slot);
            const bool gives_back = (head & kStorageBits) && !(head & kTypeReference);
            if (const int slot_level = static_cast<uint8_t>(head >> 8); slot_level != level || gives_back) {
                rest = slot_level >= level;
                break;
            }
            --entry;
            --link;
            SymUnlinkLocal(*link, bindings);
            slot = {};
        } while (entry != first);
        rest = rest && entry != first;
    }
    const int left = static_cast<int>(entry - first);
    g_Localvarcnt = left;
    int noted = -1;
    if (left != count)
        SymNoteLevelEmptied(noted = level);
    if (rest) [[unlikely]]
        FreeLocalsOneByOne(level, noted);
}

void ClearVars(int level, bool all)
{
    if (level == 0) {
        ClearAllVariables(all);
        return;
    }
    ReleaseLocals(level);
    CutLoopStacks(level);
}

void* erase(std::string_view name, bool keep)
{
    while (!name.empty() && !IsNameChar(name.back()))
        name.remove_suffix(1);
    for (int index = maxlocalvars; index < kVariableSlots; ++index) {
        VarSlot& slot = *g_slotrec[index];
        if (!slot.InUse() || !common::EqualsIgnoringCase(slot.Name(), name))
            continue;
        void* const storage = slot.value.p;
        if (keep)
            RetireStorage(slot);
        else
            ReleaseGlobalStorage(slot);
        // A statement that called a FUNCTION, which erases it now, may hold the record: it waits for the end of the
        // outermost such statement, so that a variable made before that sees a record of its own and the statement
        // that looks at the old one finds it gone, whatever was made meanwhile.
        ReleaseGlobalSlot(index, OutermostFunctionCaller());
        --g_Globalvarcnt;
        DoFastForget(index);
        SymBindForgetSlot(index);
        return storage;
    }
    error("Cannot find $", name);
}

bool IsGlobalData(const void* address)
{
    if (g_VarIndex >= maxlocalvars)
        return true;
    return LastSlot().IsReference() &&
           std::ranges::any_of(std::span(g_slotrec).subspan(maxlocalvars),
                               [&](VarSlot* slot) { return slot->InUse() && GlobalHolds(*slot, address); });
}

void RequireGlobal(const void* address)
{
    if (!IsGlobalData(address))
        error("Must be a global variable");
}

void cmd_localvars(Text arguments)
{
    const int locals = getint(arguments, kMinSlotShare, kMaxLocalSlots);
    if (VariableCount() != 0)
        error("Variables already declared");
    SetVariableSplit(locals);
}

void ResetVariableSplit()
{
    ClearVars(0);
    SetVariableSplit(kEdition.default_local_slots);
}

} // namespace fw
