#include "firmware/interpreter/symbol_binding.h"

#include "common/text/ascii.h"
#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/name_index.h"
#include "firmware/interpreter/variables.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <span>

namespace fw {

constinit SymbolBinding* SymBindings = nullptr;
constinit uint16_t* SymCanonOf = nullptr;
constinit int SymCanonCount = 0;
constinit int SymCanonLibBase = 0;
constinit int SymBindHeap = 0;
constinit int SymTextLocals = 0;
constinit uint32_t SymBindGenG = 0;
constinit uint32_t SymLevelGen[kBindingLevels] = {};
constinit uint32_t SymBindEvent = 0;
constinit LevelStep SymLevelSteps[kLevelSteps] = {};
constinit LevelStart SymLevelStarts[kBindingLevels] = {};
constinit uint8_t SymLevelState[256] = {};
constinit SymLocalLink SymLocalLinks[kMaxLocalSlots] = {};
constinit LevelFrame SymLevelFrames[kBindingLevels] = {};

namespace {

constexpr unsigned kFewestBuckets = 64;
constexpr int kLargestInMainHeap = 4096; // while there is PSRAM

constinit uint16_t* buckets = nullptr; // each a canon plus 1
constinit unsigned bucket_mask = 0;
constinit int canons_made = 0;

std::span<SymbolBinding> BindingsMade()
{
    return {SymBindings, static_cast<size_t>(canons_made)};
}

std::string_view NameOfId(int id)
{
    return id < SymCanonLibBase ? SymNameOfId(SymTabProg, id) : SymNameOfId(SymTabLib, id - SymCanonLibBase);
}

constinit uint32_t frames_worked_out = 0;

// A frame that a LOCAL grew from another, the frame `from`, by the locals that its list at `list` made: for each its
// canon in the high word and its slot's type, size and flags in the low one, the level's byte clear.
constexpr int kGrownLocals = 4;
struct GrownFrame {
    uint32_t from;
    uint32_t serial;
    Text list;
    int count;
    std::array<uint64_t, kGrownLocals> locals;
};
constinit std::array<GrownFrame, 16> grown_frames{};

[[gnu::always_inline]] inline uint64_t GrownLocal(int index)
{
    uint32_t head;
    static_assert(offsetof(VarSlot, flags) == offsetof(VarSlot, type) + 3);
    std::memcpy(&head, &g_slotrec[index]->type, sizeof head);
    return static_cast<uint64_t>(static_cast<uint16_t>(SymLocalLinks[index].canon)) << 32 | (head & 0xFFFF00FFu);
}

// Whether the local at `index`, as GrownLocal gives it, is one that a grown frame may hold: a numeric scalar of a name
// of the cache, no reference.
bool MayGrow(int index)
{
    const VarSlot& slot = *g_slotrec[index];
    const int type = slot.ValueType();
    return SymLocalLinks[index].canon >= 0 && slot.level == g_LocalIndex && !slot.IsArray() &&
           !(slot.type & kTypeReference) && (type == kTypeInteger || type == kTypeFloat);
}

void NoteLocalChange(int slot)
{
    SymNoteLevelChange(g_slotrec[slot]->level);
}

// The grown frame of these locals in `entry`, under a new number; false where one of them may not be held.
[[gnu::noinline]] bool GrowFrame(GrownFrame& entry, uint32_t frame, int from, Text list, int count)
{
    GrownFrame grown{.from = frame, .serial = 0, .list = list, .count = count, .locals = {}};
    for (int i = 0; i < count; ++i) {
        if (!MayGrow(from + i))
            return false;
        grown.locals[i] = GrownLocal(from + i);
    }
    grown.serial = SymNewFrameSerial();
    entry = grown;
    return true;
}

} // namespace

void NoteGlobalChange()
{
    SymBindGenG = ++SymBindEvent;
}

void SymBindInit()
{
    SymBindFree();
    const int program_ids = SymTabProg ? SymTabProg->count : 0;
    const int ids = program_ids + (SymTabLib ? SymTabLib->count : 0);
    if (ids == 0 || SymOffLine)
        return;

    const unsigned bucket_count = std::bit_ceil(std::max<unsigned>(kFewestBuckets, ids));
    const int size = ids * (sizeof(SymbolBinding) + sizeof(uint16_t)) + bucket_count * sizeof(uint16_t);
    void* block = size > kLargestInMainHeap ? GetPSMemoryNull(size) : nullptr;
    if (!block)
        block = GetMemoryNull(size);
    if (!block)
        return;

    SymBindings = static_cast<SymbolBinding*>(block);
    SymCanonOf = reinterpret_cast<uint16_t*>(SymBindings + ids);
    buckets = SymCanonOf + ids;
    bucket_mask = bucket_count - 1;
    SymCanonLibBase = program_ids;
    SymCanonCount = ids;
    SymBindHeap = size;

    // The locals of a stopped program were made before this cache.
    std::fill_n(SymLocalLinks, g_Localvarcnt, SymLocalLink{-1, kNoSlot});
    SymTextLocals = g_Localvarcnt;
}

int SymCanonNew(int id)
{
    const std::string_view name = NameOfId(id);
    if (name.empty())
        return -1;
    uint16_t& bucket = buckets[NameHash(name) & bucket_mask];
    uint16_t link = bucket;
    while (link != 0 && !common::EqualsIgnoringCase(NameOfId(SymBindings[link - 1].id), name))
        link = SymBindings[link - 1].next;
    if (link == 0) {
        SymBindings[canons_made] = {.global = kNoSlot,
                                    .local = kNoSlot,
                                    .routine = kRoutineUnknown,
                                    .dotted = name.find('.') != std::string_view::npos,
                                    .length = static_cast<uint8_t>(name.size()),
                                    .id = static_cast<uint16_t>(id),
                                    .next = bucket};
        link = bucket = static_cast<uint16_t>(++canons_made);
    }
    SymCanonOf[id] = link;
    return link - 1;
}

void SymBindForget()
{
    SymBindings = nullptr;
    SymCanonOf = buckets = nullptr;
    SymCanonCount = SymCanonLibBase = SymBindHeap = SymTextLocals = canons_made = 0;
    SymForgetLevelFrames(); // their canons were this cache's
    NoteGlobalChange();
}

void SymBindFree()
{
    FreeMemory(SymBindings);
    SymBindForget();
}

void SymForgetLevelFrames()
{
    std::ranges::fill(SymLevelFrames, LevelFrame{});
}

uint32_t SymNewFrameSerial()
{
    if (++frames_worked_out == 0)
        ++frames_worked_out;
    return frames_worked_out;
}

void SymNoteFrameGrown(uint32_t frame, int from, Text list)
{
    const int level = g_LocalIndex;
    const int end = g_Localvarcnt;
    const int count = end - from;
    if (frame == 0 || level >= kBindingLevels || count <= 0 || count > kGrownLocals)
        return;
    const auto mixed = static_cast<uint32_t>(frame ^ reinterpret_cast<uintptr_t>(list) >> 2) * 0x9E3779B1u;
    GrownFrame& entry = grown_frames[mixed >> 28];
    bool same = entry.from == frame && entry.list == list && entry.count == count;
    for (int i = 0; i < count && same; ++i)
        same = entry.locals[i] == GrownLocal(from + i);
    if (!same && !GrowFrame(entry, frame, from, list, count)) [[unlikely]]
        return; // the level keeps the new generation that its locals gave it, which is no frame's
    LevelFrame& made = SymLevelFrames[level];
    made = {.key = static_cast<uint64_t>(entry.serial) << 32 | SymLevelGen[level],
            .first = made.first,
            .end = made.end == from ? end : -1};
}

void SymBindReset()
{
    for (SymbolBinding& binding : BindingsMade())
        binding.global = binding.local = kNoSlot;
    SymTextLocals = 0;
    std::ranges::fill(SymLevelState, 0); // every level is empty
    SymForgetLevelFrames();
    NoteGlobalChange();
}

void SymBindForgetSlot(int slot)
{
    for (SymbolBinding& binding : BindingsMade()) {
        if (binding.global == slot)
            binding.global = kNoSlot;
    }
    NoteGlobalChange();
}

void SymFollowParameter(const LevelMark& before)
{
    const int level = g_LocalIndex;
    const int index = before.locals;
    if (level == 0 || level >= kBindingLevels || !SymBindings || SymTextLocals != 0 || g_Localvarcnt != index + 1)
        return;
    const VarSlot& slot = *g_slotrec[index];
    if (!slot.IsReference())
        return; // its value is no part of what the level is, and the step that made it, if any, named the rest
    const SymLocalLink link = SymLocalLinks[index];
    auto referred = reinterpret_cast<uintptr_t>(slot.value.p);
    constexpr uintptr_t kRankBits = 7;
    static_assert(kMaxDimensions <= kRankBits);
    if (slot.IsArray()) {
        if (referred & kRankBits) {
            SymNoteLevelChange(level);
            return;
        }
        referred |= static_cast<uintptr_t>(slot.Rank());
    }
    // A scalar may have been made the short way, by a step that named no address, before it was bound to the
    // caller's variable: that generation would stand for any variable referred to, so the level must not keep it.
    if (link.canon < 0 || slot.level != level || before.globals != SymBindGenG) {
        SymNoteLevelChange(level);
        return;
    }
    SymLevelGen[level] = before.generation;
    SymLevelState[level] = before.state;
    uint32_t kind;
    std::memcpy(&kind, &slot.type, sizeof kind); // the type, level, size and flags, as a scalar's step takes them
    SymStepLevel(static_cast<uint64_t>(kind) << 32 | static_cast<uint32_t>(link.canon << 16 | index), referred,
                 link.hidden != kNoSlot);
    SymLevelMade();
}

bool SymKeepNothingAtCall(CallFollowing& following)
{
    following = {.made = 0, .resting = UINT8_MAX, .misses = 0};
    NoteGlobalChange();
    SymUnfollowLevel();
    return false;
}

void SymLocalMade(int slot, int canon)
{
    NoteLocalChange(slot);
    if (!SymBindings)
        return;
    if (canon < 0) {
        SymLocalLinks[slot].canon = -1;
        ++SymTextLocals;
        return;
    }
    SymLinkLocal(slot, canon);
}

} // namespace fw
