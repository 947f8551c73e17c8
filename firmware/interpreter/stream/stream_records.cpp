#include "firmware/interpreter/stream/stream_records.h"

#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/variable_access.h"

namespace fw::stream {

constinit std::array<RecordCache, kRecordCaches> record_caches = {};
constinit const uint8_t* cached_image = nullptr;

namespace {

const uint8_t* SkipInlineParts(const uint8_t* at)
{
    while ((Read<uint16_t>(at) & (0xFF | kInlinePart)) == (kStatementRecord | kInlinePart))
        [[unlikely]] at += StreamRecord{at}.size();
    return at;
}

} // namespace

[[gnu::noinline]] void Decode(RecordCache& cache, const uint8_t* at)
{
    const StreamRecord record{at};
    cache = {};
    cache.record = at;
    cache.flags = record.flags();
    cache.start = RBImage(record.key());
    cache.generation = kUnknown;
    if (record.type() == kEndRecord)
        return;
    cache.end = cache.start + record.end_offset();
    cache.command_offset = record.command_offset();
    cache.token = cache.start + cache.command_offset;
    cache.command = record.kind() == kCommandKind ? record.command() : kNoCommand;
    cache.following = SkipInlineParts(at + record.size());
    if (!record.compiled())
        return;
    const uint8_t* const code = record.code();
    const uint16_t header = Read<uint16_t>(code);
    cache.binding_count = header & 0xFF;
    cache.calls = header & kCodeCalls;
    cache.entries = code + 6;
    const uint8_t* operations = cache.entries + 4 * cache.binding_count;
    if (reinterpret_cast<uintptr_t>(operations) % 4 == 2)
        operations += 2;
    cache.operations = operations + 4 * cache.binding_count;
}

void* Resolve(uint16_t symbol, uint16_t use)
{
    int id = symbol & kSymbolIdMask;
    if (symbol & kSymbolInLibrary)
        id += SymCanonLibBase;
    else if (id >= SymCanonLibBase)
        return nullptr;
    const int canon = SymCanonById(id);
    if (canon < 0)
        return nullptr;
    const int index = BoundSlotIndex(SymBindings[canon]);
    if (index == kNoSlot)
        return nullptr;
    VarSlot* const slot = g_slotrec[index];
    const int named = (symbol >> kNamedTypeShift) & 3;
    constexpr int kNamedTypes[] = {0, kTypeFloat, kTypeInteger, kTypeString};
    const int suffix_type = kNamedTypes[named];
    const int type = use & (kTypeNumber | kTypeString);
    if ((slot->type & kTypeStruct) || !SuffixFits(*slot, suffix_type) || slot->ValueType() != type)
        return nullptr;
    if (bool(use & kUseArray) != slot->IsArray() || ((symbol & kSymbolWritten) && slot->IsConstant()))
        return nullptr;
    return use & (kUseArray | kUseSlot) || type == kTypeString ? static_cast<void*>(slot) : slot->Data();
}

void ForgetLoopTargets()
{
    record_caches.fill({});
    cached_image = RBSlotBase();
}

} // namespace fw::stream
