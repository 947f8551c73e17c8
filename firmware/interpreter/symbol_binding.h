// The binding cache: what each name of the prepared program stands for now, so that a symbol reference finds its
// variable, routine or label without a search.
//
// Spellings that differ only in case, in the program or the library, share one canonical number, a "canon". A canon of
// -1 means that there is no cache: look the name up by its text.
#pragma once

#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"

#include <algorithm>
#include <cstdint>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int16_t kNoSlot = -1;
inline constexpr int16_t kRoutineUnknown = -2;

struct SymbolBinding {
    int16_t global;  // the slot of the global with this name, once it has been looked up
    int16_t local;   // the slot of the newest local, at whatever level
    int16_t routine; // its place in `subfun`, -1 when no routine has the name, or kRoutineUnknown
    bool dotted;     // the name holds a ".", so it may be a member of a structure
    uint8_t length;
    uint16_t id;    // the symbol that made the canon
    uint16_t next;  // in its hash chain, plus 1
    uint32_t label; // the address of the line that the name labels; 0 until it has been looked up
};

extern SymbolBinding* SymBindings; // by canon
extern uint16_t* SymCanonOf;       // by id, the library's following the program's: the canon plus 1, or 0 for not yet
extern int SymCanonCount;          // ids in all; 0 without a cache
extern int SymCanonLibBase;
extern int SymBindHeap;   // bytes that the cache holds
extern int SymTextLocals; // locals that no binding knows of, and that may therefore hide any global

// Change whenever a global's slot, or the locals of that level, may have changed. The compiled stream checks the
// addresses that it keeps against them. SymBindEvent counts every such change, at any level.
inline constexpr int kBindingLevels = 80;
extern uint32_t SymBindGenG;
extern uint32_t SymLevelGen[kBindingLevels];
extern uint32_t SymBindEvent;
void NoteGlobalChange();

// Names the variables that a name can mean at the current level: it changes whenever one is made or erased there.
// 0 where what was found must not be kept.
inline uint64_t BindingGeneration()
{
    if (g_LocalIndex >= kBindingLevels || (g_LocalIndex != 0 && SymTextLocals))
        return 0;
    return static_cast<uint64_t>(g_LocalIndex) << 32 | (SymBindGenG + SymLevelGen[g_LocalIndex] + 1);
}

int SymCanonNew(int id);

inline int SymCanonById(int id)
{
    if (id >= SymCanonCount)
        return -1;
    const int known = SymCanonOf[id];
    return known ? known - 1 : SymCanonNew(id);
}

inline int SymCanon(Text reference)
{
    // The library's ids follow the program's, which end at SymCanonLibBase.
    const bool library = IsLibraryReference(*reference);
    const int id = SymbolId(reference) + (library ? SymCanonLibBase : 0);
    if (id >= (library ? SymCanonCount : SymCanonLibBase))
        return -1;
    const int known = SymCanonOf[id];
    return known ? known - 1 : SymCanonNew(id);
}

// The binding of the name at `p`; null when that is spelled out or there is no cache.
inline SymbolBinding* BindingAt(Text p)
{
    const int canon = IsSymbolReference(*p) ? SymCanon(p) : -1;
    return canon < 0 ? nullptr : &SymBindings[canon];
}

void SymBindInit();   // builds an empty cache for the current tables, memory permitting
void SymBindFree();   // gives its memory back
void SymBindForget(); // the heap has been wiped
void SymBindReset();  // all variables have been cleared
void SymBindForgetSlot(int slot);

// The variable table reports each local that it makes; `canon` is -1 for one that was made from a spelled name.
void SymLocalMade(int slot, int canon);

// The parts of it, inline, for the making and clearing of a call's locals, which note the change of their level once.
struct SymLocalLink {
    int16_t canon; // -1 for one made from a spelled name
    int16_t hidden;
};
extern SymLocalLink SymLocalLinks[]; // by local slot

// What a level's generation is worth, cleared when the level is left empty. A level whose locals were not all made
// the short way, or include a name that a caller's local has, as in a recursion, where every depth is a level of its
// own, gets a new generation for each: kLevelFresh. A level that a routine entered with a generation other than at its
// last call, as when it is given other variables by reference: kLevelUnkept. In either, what is kept by its place in
// the program and the generation would be found again nearly every time, so the text path does without.
inline constexpr uint8_t kLevelFresh = 1;
inline constexpr uint8_t kLevelUnkept = 2;
extern uint8_t SymLevelState[256]; // by the level as a slot holds it; level 0 is never marked

inline void SymNoteLevelChange(int level)
{
    ++SymBindEvent;
    if (level < kBindingLevels) {
        SymLevelGen[level] = SymBindEvent;
        if (level != 0)
            SymLevelState[level] |= kLevelFresh;
    }
}

// Whether what is kept by its place and the running level's generation may serve at the running level.
inline bool KeptAtThisLevel()
{
    return g_LocalIndex == 0 || SymLevelState[static_cast<uint8_t>(g_LocalIndex)] == 0;
}

// What a routine's calls have shown of its level: whether following its locals pays. A routine whose parameters come
// with another generation than at its last followed call three times in a row rests from following for a number of
// calls that doubles with each such call in a row, from 8 to 64: a SUB given other variables in turn would gain nothing
// from it. The first call after a rest, as the first of all, has nothing to come back to.
struct CallFollowing {
    uint64_t made;   // its level and that level's SymLevelGen once its parameters were made at its last followed call
    uint8_t resting; // calls left that make their locals without following them
    uint8_t misses;  // followed calls in a row that did not come back to the last one's generation, at most 6
};

// The locals about to be made at the running level are not followed: it gets a new generation once they are made.
inline void SymUnfollowLevel()
{
    if (g_LocalIndex < kBindingLevels)
        SymLevelState[g_LocalIndex] = kLevelFresh;
}

// With the tests' switch of kept facts, where every routine rests from its first call on: nothing that was kept under
// a generation of the variables serves after a call, since each call begins a new generation of the globals.
bool SymKeepNothingAtCall(CallFollowing& following);

// Before a routine's locals are made, at its level: false where they are not to be followed, the level marked so.
[[gnu::always_inline]] inline bool SymStartCall(CallFollowing& following)
{
    if (following.resting == 0) [[likely]]
        return true;
    if (g_KeptFactsOff) [[unlikely]]
        return SymKeepNothingAtCall(following);
    if (--following.resting == 0)
        following.made = 0;
    SymUnfollowLevel();
    return false;
}

// Once a routine's parameters are made at `level`, the running one. (A change of the globals alone is not told here:
// what is kept by place is keyed by the whole generation.)
inline void SymNoteCallMade(CallFollowing& following, int level)
{
    if (static_cast<unsigned>(level - 1) >= kBindingLevels - 1 || (SymLevelState[level] & kLevelFresh))
        return;
    const uint64_t now = static_cast<uint64_t>(level) << 32 | SymLevelGen[level];
    if (now == following.made) {
        SymLevelState[level] = 0;
        following.misses = 0;
        return;
    }
    SymLevelState[level] = kLevelUnkept;
    const bool comparable = following.made != 0;
    following.made = now;
    if (comparable && ++following.misses >= 3) {
        following.misses = std::min<uint8_t>(following.misses, 6);
        following.resting = static_cast<uint8_t>(1 << following.misses);
    }
}
inline void SymNoteCallMade(CallFollowing& following)
{
    SymNoteCallMade(following, g_LocalIndex);
}

// A level's generation names what its locals are, not when they were made. A local made the short way takes the level
// from the generation it had to the one that the same step led to the last time: where the level held the same locals
// (same slots, names, types, flags and sizes, and for a reference the same address referred to, made in the same
// order) with no global changed since, it comes back to the generation that they had then, so that whatever was kept
// under it holds again. Any other step is new, and so is every other change of the level, as SymNoteLevelChange gives
// it. A level without locals has one generation for as long as no global changes.
struct LevelStep {
    uint64_t local;    // the slot and canon of the local made, and its type, level, size and flags as its slot has them
    uint64_t referred; // the address that a reference refers to, else 0
    uint32_t from;     // the low word of BindingGeneration before it, which names the level's state
    uint32_t to;       // the level's SymLevelGen after it
    uint64_t unused;   // so that a step takes 32 bytes
};
inline constexpr int kLevelSteps = 256;
static_assert((kLevelSteps & (kLevelSteps - 1)) == 0);
extern LevelStep SymLevelSteps[kLevelSteps];

struct LevelStart {
    uint32_t globals; // SymBindGenG when `empty` was given
    uint32_t empty;
};
extern LevelStart SymLevelStarts[kBindingLevels];

// For a local made at the running level, described by `local` and `referred` as LevelStep says; `hides_callers` where
// a caller's local has its name. The state before it is named by the sum that BindingGeneration gives, which names no
// other state at that level, so that the step's `to` comes with the same SymBindGenG as when it was taken. The step's
// place mixes that sum, the canon, the type and the address referred to, in which calls from the same state differ.
[[gnu::always_inline]] inline void SymStepLevel(uint64_t local, uint64_t referred, bool hides_callers)
{
    if (hides_callers || g_LocalIndex >= kBindingLevels || (SymLevelState[g_LocalIndex] & kLevelFresh)) {
        SymUnfollowLevel(); // and SymLevelMade gives the level a new generation
        return;
    }
    uint32_t& generation = SymLevelGen[g_LocalIndex];
    const uint32_t from = SymBindGenG + generation;
    // Two ways to each place, the newer step first, so that two routines whose steps meet there both keep theirs.
    const uint32_t mixed =
        (from ^ static_cast<uint32_t>(local >> 16) ^ static_cast<uint32_t>(referred >> 3)) * 0x9E3779B1u;
    LevelStep* const ways = &SymLevelSteps[(mixed >> 24) & (kLevelSteps - 2)];
    for (int way = 0; way < 2; ++way) {
        if (ways[way].from == from && ways[way].local == local && ways[way].referred == referred) {
            generation = ways[way].to;
            return;
        }
    }
    ways[1] = ways[0];
    ways[0] = {.local = local, .referred = referred, .from = from, .to = ++SymBindEvent, .unused = 0};
    generation = ways[0].to;
}

// After the locals that SymStepLevel took the running level, `level`, on by, once they are all made: the change is
// counted, and where they could not be followed the level gets a new generation.
inline void SymLevelMade(int level)
{
    ++SymBindEvent;
    if (level < kBindingLevels && (SymLevelState[level] & kLevelFresh))
        SymLevelGen[level] = SymBindEvent;
}
inline void SymLevelMade()
{
    SymLevelMade(g_LocalIndex);
}

// The locals of `level` have all been freed.
inline void SymNoteLevelEmptied(int level)
{
    ++SymBindEvent;
    if (level >= kBindingLevels)
        return;
    LevelStart& start = SymLevelStarts[level];
    if (start.globals != SymBindGenG)
        start = {.globals = SymBindGenG, .empty = SymBindEvent};
    SymLevelGen[level] = start.empty;
    SymLevelState[level] = 0;
}

// The locals of a level as a routine's ready frame made them at a call, nothing made or erased there since: while the
// level's generation is the one that they were made in, the k-th of them is the same name and type, a value or a
// reference, at every level that the same frame made, as at every depth of a recursion, and a name of the routine
// means the same one of them, or none, at each. `key` holds that generation in its low word and the frame as it was
// worked out (ReadyFrame::serial, never 0) in its high one, or 0 for none; `first` is the slot of the first. A frame
// is worked out under one OPTION DEFAULT, and a change of it forgets every level's, so that a name without a suffix
// means at each the variable that it meant where its place was noted. `end` follows the last of them where none has a
// block of its own (all numbers and references, as a recursion's are), so that leaving the level frees them without
// a look at any; -1 where one has.
struct LevelFrame {
    uint64_t key;
    int32_t first;
    int32_t end;
};
extern LevelFrame SymLevelFrames[kBindingLevels];
void SymForgetLevelFrames();

// Once the frame `frame` (0 for none) has made the running level, `level`, its locals from slot `first` on, up to
// `end` where none of them has a block of its own (else -1): the level gets a generation of its own, as
// SymNoteLevelChange gives it, and the frame is noted with it.
inline void SymNoteLevelMadeBy(uint32_t frame, int first, int end, int level)
{
    const uint32_t generation = ++SymBindEvent;
    if (level < kBindingLevels) {
        SymLevelGen[level] = generation;
        SymLevelState[level] |= kLevelFresh; // a call's level is never level 0
        SymLevelFrames[level] = {.key = static_cast<uint64_t>(frame) << 32 | generation, .first = first, .end = end};
    }
}

// Where the locals of `level`, which is being left and whose newest local is the `count`-th, are just those that a
// frame made there, nothing made there since, and none with a block of its own: the first of them, else -1. Under the
// tests' switch of kept facts, where no frame has a serial, never.
[[gnu::always_inline]] inline int SymPlainFrameLocals(int level, int count)
{
    if (level >= kBindingLevels)
        return -1;
    const LevelFrame& made = SymLevelFrames[level];
    return made.end == count && static_cast<uint32_t>(made.key) == SymLevelGen[level] && made.key >> 32 != 0
               ? made.first
               : -1;
}

// Whether the frame `frame` made the running level's locals, and they are still all that it holds; false for 0.
[[gnu::always_inline]] inline bool SymLevelMadeBy(uint32_t frame)
{
    const int level = g_LocalIndex;
    return level < kBindingLevels && frame != 0 &&
           SymLevelFrames[level].key == (static_cast<uint64_t>(frame) << 32 | SymLevelGen[level]);
}

// The frame that made the running level's locals where they are still all that it holds, else 0; the level's record
// of it, whose `first` then serves, in `here`.
[[gnu::always_inline]] inline uint32_t SymFrameHere(const LevelFrame*& here)
{
    const int level = g_LocalIndex;
    if (level >= kBindingLevels)
        return 0;
    here = &SymLevelFrames[level];
    return static_cast<uint32_t>(here->key) == SymLevelGen[level] ? static_cast<uint32_t>(here->key >> 32) : 0;
}

// A number for a new working out of a frame, never 0: each ready frame's, and each frame that SymNoteFrameGrown names.
uint32_t SymNewFrameSerial();

// Once the LOCAL whose list is at `list` has made the numeric scalars from slot `from` on at the running level, which
// the frame `frame` had made and which held nothing else (SymFrameHere before it, 0 for none): the level is noted as
// made by a frame of its own, the frame followed by these locals, whose number is the same at every level where the
// same frame was followed by the same list's locals of the same names and types, as at each depth of a recursion whose
// body begins with a LOCAL, so that what a place found among one such level's locals serves at the others. Where they
// are more than a grown frame holds, or of another kind, the level is no frame's, as any other local leaves it.
void SymNoteFrameGrown(uint32_t frame, int from, Text list);

// The running level as it was before the full path made a local there.
struct LevelMark {
    uint32_t generation; // SymLevelGen
    uint32_t globals;    // SymBindGenG
    int locals;          // g_Localvarcnt
    uint8_t state;       // SymLevelState
};

inline LevelMark SymMarkLevel()
{
    const int level = std::min(g_LocalIndex, kBindingLevels - 1);
    return {.generation = SymLevelGen[level],
            .globals = SymBindGenG,
            .locals = g_Localvarcnt,
            .state = SymLevelState[static_cast<uint8_t>(level)]};
}

// After the full path made a parameter at the running level since `before`. Where that made nothing else, and the
// parameter refers to the caller's variable, element or array, the level is taken on from `before` by a step as a
// scalar's is, the address referred to (for an array its storage and rank) named in it, instead of whatever making
// the local gave: a SUB given the same variable or array at each call comes back to the generation of its last call,
// and one given another does not. Where no such step can be taken, the level gets a new generation.
void SymFollowParameter(const LevelMark& before);

// With a cache, for a local of a bound name.
inline void SymLinkLocal(int slot, int canon)
{
    SymLocalLinks[slot] = {static_cast<int16_t>(canon), SymBindings[canon].local};
    SymBindings[canon].local = static_cast<int16_t>(slot);
}

// With a cache, for the local whose link this is; `bindings` is SymBindings, which a caller may hold.
inline void SymUnlinkLocal(const SymLocalLink& local, SymbolBinding* bindings = SymBindings)
{
    const SymLocalLink link = local;
    if (link.canon < 0)
        --SymTextLocals;
    else
        bindings[link.canon].local = link.hidden;
}

} // namespace fw

#pragma GCC visibility pop
