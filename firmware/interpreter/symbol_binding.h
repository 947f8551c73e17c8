// The binding cache: what each name of the prepared program stands for now, so that a symbol reference finds its
// variable, routine or label without a search.
//
// Spellings that differ only in case, in the program or the library, share one canonical number, a "canon". A canon of
// -1 means that there is no cache: look the name up by its text.
#pragma once

#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variables.h"

#include <cstdint>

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

inline void SymNoteLevelChange(int level)
{
    ++SymBindEvent;
    if (level < kBindingLevels)
        SymLevelGen[level] = SymBindEvent;
}

// With a cache, for a local of a bound name.
inline void SymLinkLocal(int slot, int canon)
{
    SymLocalLinks[slot] = {static_cast<int16_t>(canon), SymBindings[canon].local};
    SymBindings[canon].local = static_cast<int16_t>(slot);
}

inline void SymUnlinkLocal(int slot)
{
    const SymLocalLink link = SymLocalLinks[slot];
    if (link.canon < 0)
        --SymTextLocals;
    else
        SymBindings[link.canon].local = link.hidden;
}

} // namespace fw
