// Where the records of the variable table live: in chunks on the heap, taken as they are needed. For the table itself,
// for the preparation of a program and for the saving of a context.
#pragma once

#include "firmware/interpreter/symbol_binding.h"
#include "firmware/interpreter/variables.h"

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kSlotsPerChunk = 32;
inline constexpr int kChunkSize = kSlotsPerChunk * sizeof(VarSlot);
inline constexpr int kMaxGlobalChunks = 25;
inline constexpr int kMaxLocalChunks = 24;

struct VariableChunks {
    VarSlot* global[kMaxGlobalChunks];
    VarSlot* local[kMaxLocalChunks]; // chunk k holds the local slots from 32k on; null until one is needed
    int global_count;
    int records_used;     // global records handed out, in order, across the chunks
    VarSlot* free_record; // erased globals, linked through their value
    // Erased globals that a statement still running may hold, as one that called the FUNCTION which erased them does:
    // linked the same way, each with the level of the outermost such statement in its `level`.
    VarSlot* waiting_record;
};

// With g_slotrec, g_Globalvarcnt and g_Localvarcnt this is the whole table. The live locals are always the slots from
// 0 to g_Localvarcnt - 1, oldest first.
extern VariableChunks g_varmem;

void InitVarSlots();               // points every slot at its local record, or at the empty one
void VarLocalChunk(int chunk);     // makes sure that this local chunk exists
void VarChunkSeed();               // makes sure that the first chunk of each kind exists
void VarChunkReserve(int globals); // with PSRAM, keeps room for that many globals in the faster main heap
void VarChunksForget();            // the heap has been wiped
void VarChunksFree();              // gives the chunks back; only when no variable exists

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// The order in which the hash table of globals is probed.
inline int NextGlobalSlot(int index)
{
    return index + 1 < kVariableSlots ? index + 1 : maxlocalvars;
}
#endif

// The storage of a new variable of this many bytes, as its declaration takes it: a block of at least a page.
uint8_t* NewVariableStorage(int64_t bytes);

// A cleared record for the global or local slot `index`.
VarSlot& ClaimSlot(int index);

// Removes the locals of this SUB level and deeper.
void ReleaseLocals(int level);

#ifdef QUILLON_EDITION
// The locals from slot `first` to the newest, the `count`-th, of which there is at least one, where they are just the
// numbers and references that a ready frame made at `level` (SymPlainFrameLocals): each link undone and each slot
// cleared from the newest down, without a look at any slot's head, and the level noted as left empty once.
[[gnu::always_inline]] inline void ReleaseFrameLocals(int level, int count, int first)
{
    SymbolBinding* const bindings = SymBindings;
    VarSlot* const* entry = g_slotrec.data() + count;
    const SymLocalLink* link = SymLocalLinks + count;
    VarSlot* const* const stop = g_slotrec.data() + first;
    do {
        --link;
        bindings[link->canon].local = link->hidden;
        **--entry = {};
    } while (entry != stop);
    g_Localvarcnt = first;
    SymNoteLevelEmptied(level);
}
#endif

// Empties a global slot. Its record goes to the free list, or, while the statement at level `held_until` (not -1) may
// still hold it, waits until that statement has ended, so that no variable made meanwhile takes it.
void ReleaseGlobalSlot(int index, int held_until);

// Gives the waiting records whose statement has ended, those of the running level and deeper, to the free list, as
// ClearTempMemory does with blocks: returns how many still wait.
int ReturnWaitingRecords();

} // namespace fw

#pragma GCC visibility pop
