/*
 * Looks up the stored record of a block by its statement's offset from the start of the image, and
 * works out a CSUB's entry address from the record's data.
 */
#include "firmware/interpreter/program/csub_records.h"

#include <cstring>

#include "firmware/interpreter/program/preparation.h"

namespace fw {
const BinaryRecord* FindCFunction(const BinaryRecord* records, Text definition, Text image)
{
    if (!records)
        return nullptr;
    const auto key = static_cast<uint32_t>(definition - image);
    for (const BinaryRecord* record = records; !record->IsEnd(); record = record->Next()) {
        if (record->key == key)
            return record;
    }
    return nullptr;
}

uint32_t GetCFunAddr(const BinaryRecord* records, int routine, Text image)
{
    const BinaryRecord* record = FindCFunction(records, subfun[routine], image);
    // The size is tested before the entry word is read, as a shorter record does not hold one.
    if (!record || record->size < sizeof(uint32_t))
        return 0;
    // The data: the entry point, in words from the start of the code, then the code.
    uint32_t entry;
    std::memcpy(&entry, record->Data(), sizeof entry);
    const uintptr_t code = reinterpret_cast<uintptr_t>(record->Data()) + sizeof entry;
    // An entry of 3 means 12 bytes into the code, which is 16 bytes into the data.
    return static_cast<uint32_t>(code + uintptr_t{entry} * sizeof(uint32_t));
}

} // namespace fw
