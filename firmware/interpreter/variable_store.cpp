#include "firmware/interpreter/variable_store.h"

#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/program/flash_map.h"

#include <algorithm>

namespace fw {

constinit VariableChunks g_varmem = {};

namespace {

// Shared by all unused entries, and never written.
constinit VarSlot g_emptyrec = {};
// Stands where a global was erased, so that the search for those behind it goes on.
constinit VarSlot g_blockedrec = {.name = "~", .type = kTypeErased};

void AddGlobalChunk(void* memory)
{
    g_varmem.global[g_varmem.global_count++] = static_cast<VarSlot*>(memory);
}

void PointAtLocalChunk(int chunk)
{
    const int first = chunk * kSlotsPerChunk;
    for (int index = first; index < std::min(first + kSlotsPerChunk, maxlocalvars); ++index)
        g_slotrec[index] = &g_varmem.local[chunk][index - first];
}

// The next record of a list of erased ones, which links them through their value.
VarSlot*& NextRecord(VarSlot& record)
{
    return reinterpret_cast<VarSlot*&>(record.value.p);
}

void PutOnList(VarSlot*& list, VarSlot& record)
{
    NextRecord(record) = list;
    list = &record;
}

// Whether fewer records wait than a chunk holds.
bool FewWaiting()
{
    int count = 0;
    for (VarSlot* record = g_varmem.waiting_record; record && count < kSlotsPerChunk; record = NextRecord(*record))
        ++count;
    return count < kSlotsPerChunk;
}

VarSlot* TakeGlobalRecord()
{
    if (VarSlot* const record = g_varmem.free_record) {
        g_varmem.free_record = NextRecord(*record);
        return record;
    }
    const int number = g_varmem.records_used;
    if (number == g_varmem.global_count * kSlotsPerChunk) {
        // Records that wait make the table a chunk's worth larger at most, and none where memory lacks: beyond that
        // the newest of them is taken after all, as a FUNCTION that makes and erases a variable over and over in one
        // statement erases its own records, which no statement found before it began.
        void* const chunk = !g_varmem.waiting_record ? GetVarMemory(kChunkSize)
                            : FewWaiting() && g_varmem.global_count < kMaxGlobalChunks ? GetMemoryNull(kChunkSize)
                                                                                        : nullptr;
        if (!chunk) {
            VarSlot* const record = g_varmem.waiting_record;
            g_varmem.waiting_record = NextRecord(*record);
            return record;
        }
        AddGlobalChunk(chunk);
    }
    ++g_varmem.records_used;
    return &g_varmem.global[number / kSlotsPerChunk][number % kSlotsPerChunk];
}

} // namespace

constinit std::array<VarSlot*, kVariableSlots> g_slotrec = [] {
    std::array<VarSlot*, kVariableSlots> slots;
    slots.fill(&g_emptyrec);
    return slots;
}();

void InitVarSlots()
{
    g_slotrec.fill(&g_emptyrec);
    for (int chunk = 0; chunk < kMaxLocalChunks; ++chunk) {
        if (g_varmem.local[chunk])
            PointAtLocalChunk(chunk);
    }
    g_varmem.records_used = 0;
    g_varmem.free_record = g_varmem.waiting_record = nullptr;
    g_Globalvarcnt = g_Localvarcnt = 0;
}

void VarLocalChunk(int chunk)
{
    if (!g_varmem.local[chunk])
        g_varmem.local[chunk] = static_cast<VarSlot*>(GetVarMemory(kChunkSize));
    PointAtLocalChunk(chunk);
}

void VarChunkSeed()
{
    VarLocalChunk(0);
    if (g_varmem.global_count == 0)
        AddGlobalChunk(GetVarMemory(kChunkSize));
}

void VarChunkReserve(int globals)
{
    if (PSRAMsize == 0 || g_varmem.global_count == 0)
        return;
    while (g_varmem.global_count * kSlotsPerChunk < globals && g_varmem.global_count < kMaxGlobalChunks) {
        void* const memory = GetSRAMMemoryNull(kChunkSize);
        if (!memory)
            return;
        AddGlobalChunk(memory);
    }
}

void VarChunksForget()
{
    g_varmem = {};
    InitVarSlots();
}

void VarChunksFree()
{
    if (VariableCount() != 0)
        return;
    std::ranges::for_each(g_varmem.global, FreeMemory);
    std::ranges::for_each(g_varmem.local, FreeMemory);
    VarChunksForget();
}

VarSlot& ClaimSlot(int index)
{
    if (g_slotrec[index] == &g_emptyrec || g_slotrec[index] == &g_blockedrec) [[unlikely]] {
        if (index < maxlocalvars)
            VarLocalChunk(index / kSlotsPerChunk);
        else
            g_slotrec[index] = TakeGlobalRecord();
    }
    return *g_slotrec[index] = {};
}

void ReleaseGlobalSlot(int index, int held_until)
{
    VarSlot& record = *g_slotrec[index];
    record = {};
    if (held_until < 0) {
        PutOnList(g_varmem.free_record, record);
    } else {
        record.level = static_cast<uint8_t>(held_until);
        PutOnList(g_varmem.waiting_record, record);
        ++g_WaitingCount;
    }
    g_slotrec[index] = g_slotrec[NextGlobalSlot(index)]->type != 0 ? &g_blockedrec : &g_emptyrec;
}

int ReturnWaitingRecords()
{
    int left = 0;
    for (VarSlot** link = &g_varmem.waiting_record; VarSlot* const record = *link;) {
        if (record->level >= g_LocalIndex) {
            *link = NextRecord(*record);
            record->level = 0;
            PutOnList(g_varmem.free_record, *record);
        } else {
            ++left;
            link = &NextRecord(*record);
        }
    }
    return left;
}

} // namespace fw
