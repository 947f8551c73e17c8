// MEMORY without a keyword: how full the program area, the library, the saved variables and the RAM are.
//
// Sizes are kilobytes rounded half up. A section that holds something but rounds to 0K shows 1K and 1%.
#include "firmware/system/memory/memory_usage.h"

#include <cstring>

#include "firmware/interpreter/heap.h"
#include "firmware/interpreter/heap_layout.h"
#include "firmware/interpreter/number_text.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/symbols.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/variables.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// Each section walks one store, turns the bytes it finds into a Usage of kilobytes and percent,
// and prints that at once. The Free lines are what the printed figures leave over, not separate
// measurements, so each column adds up to its whole. PrintMemoryReport runs the sections in a
// fixed order, and the library section drops out when there is no library. The stores are only
// read, and their end markers stop the walks.
constexpr int64_t kProgramArea = kSlotSize;
constexpr int64_t kProgramAreaK = kProgramArea / 1024;
constexpr int kLibraryK = static_cast<int>(kProgramAreaK);

int64_t Kilobytes(int64_t bytes)
{
    return (bytes + 512) / 1024;
}

struct Usage {
    int64_t k = 0;
    int64_t percent = 0;
};

Usage UsageOf(int64_t bytes, int64_t whole, bool has_items)
{
    // Kilobytes are rounded but the percentage is cut off and capped at 100: 900 bytes of 102,400
    // show as 1K and 0%. The 1K, 1% minimum applies only when the kilobytes come to 0.
    Usage usage{Kilobytes(bytes), std::min<int64_t>(bytes * 100 / whole, 100)};
    if (has_items && usage.k == 0)
        usage = {1, 1};
    return usage;
}

// Pieces go to the console one by one: nothing here may own memory, as a break or a reboot leaves by a long jump.
void Print(const char* text)
{
    KXPrintString(text);
}

void PrintPadded(int64_t number, int width)
{
    // 32 characters suffice, as a signed 64-bit number takes at most 20 and the widths used here
    // are small.
    char buffer[32];
    Print(IntToStrPad(buffer, number, ' ', width));
}

void PrintPlain(int64_t number)
{
    char buffer[32];
    Print(IntToStr(buffer, number));
}

// "[K]K ([P]%)"
void PrintAmount(Usage usage)
{
    PrintPadded(usage.k, 4);
    Print("K (");
    PrintPadded(usage.percent, 2);
    Print("%)");
}

const char* Plural(int64_t count)
{
    return count == 1 ? "\r\n" : "s\r\n";
}

// "[K]K ([P]%) [n] what" with its plural.
void PrintCounted(Usage usage, const char* gap, int64_t count, const char* what)
{
    PrintAmount(usage);
    Print(gap);
    PrintPlain(count);
    Print(what);
    Print(Plural(count));
}

void PrintLine(Usage usage, const char* what)
{
    PrintAmount(usage);
    Print(what);
}

// ---- Program ----

struct ProgramText {
    int64_t bytes = 0;
    int64_t lines = 0;
};

// Steps from element to element until two zeros in a row or 0xFF. Only an element that opens with
// byte 1 counts as a line. The bytes 1, x, A, 0, 0 give one line and a size of 4, the index of the
// second zero.
ProgramText MeasureProgram(Text p)
{
    ProgramText text;
    if (!p)
        return text;
    int64_t i = 0;
    for (;;) {
        if (p[i] == 0xFF)
            break;
        if (p[i] == 0) {
            if (p[++i] == 0)
                break;
            continue;
        }
        if (p[i] == 1) {
            i += 2;
            ++text.lines;
        }
        if (p[i] == 2)
            i += 3;
        while (p[i] == ' ')
            ++i;
        // The prefixes are skipped by length and not searched, because a zero byte inside one
        // would pass for the end of the element.
        if (p[i] == 3)
            i += 2 + p[i + 1];
        while (p[i] != 0 && p[i] != 0xFF)
            ++i;
    }
    if (text.lines == 0)
        return {}; // its end markers and an empty symbol table are no program
    text.bytes = i;
    if (SymTabProg)
        text.bytes += SymTabProg->size;
    return text;
}

struct Records {
    int64_t routines = 0, routine_bytes = 0;
    int64_t fonts = 0, font_bytes = 0;
};

// A null list gives zeros. Each record counts 8 bytes on top of its size, so two routines of 100
// and 50 bytes make 166.
Records MeasureRecords(const BinaryRecord* record)
{
    Records records;
    for (; record && !record->IsEnd(); record = record->Next()) {
        (record->IsFont() ? records.fonts : records.routines) += 1;
        (record->IsFont() ? records.font_bytes : records.routine_bytes) += record->size + 8;
    }
    return records;
}

void PrintProgram()
{
    const ProgramText text = MeasureProgram(ProgMemory);
    const Records records = MeasureRecords(CFunctionFlash);
    const Usage program = UsageOf(text.bytes, kProgramArea, text.lines > 0);
    const Usage routines = UsageOf(records.routine_bytes, kProgramArea, records.routines > 0);
    const Usage fonts = UsageOf(records.font_bytes, kProgramArea, records.fonts > 0);
    Print("Program:\r\n");
    PrintAmount(program);
    Print(" Program (");
    PrintPlain(text.lines);
    Print(" lines)\r\n");
    if (records.routines > 0)
        PrintCounted(routines, " ", records.routines, " Embedded C Routine");
    if (records.fonts > 0)
        PrintCounted(fonts, " ", records.fonts, "  Embedded Font");
    const Usage free{kProgramAreaK - program.k - routines.k - fonts.k,
                     100 - program.percent - routines.percent - fonts.percent};
    PrintLine(free, " Free\r\n");
}

// ---- Library ----

int64_t MeasureLibrary()
{
    Text p = LibMemory;
    int64_t i = 0;
    if (p) {
        while (!(p[i] == 0 && p[i + 1] == 0))
            ++i;
        // Passes the two zeros that end the text, any further zeros and the one byte after them,
        // then rounds up to a multiple of 4. With the pair at index 1, another zero and then 0xFF,
        // i goes 3, 4, 5 and ends at 8.
        i += 2;
        while (p[i] == 0)
            ++i;
        ++i;
        i = (i + 3) & ~int64_t{3};
    }
    const Records records = MeasureRecords(CFunctionLibrary);
    return i + records.routine_bytes + records.font_bytes;
}

void PrintLibrary()
{
    if (!RamLibMemory && Option.LIBRARY_FLASH_SIZE != kProgramArea)
        return;
    const int64_t k = Kilobytes(MeasureLibrary());
    const int64_t percent = std::max<int64_t>(k * 100 / kLibraryK, 1);
    Print("\r\nLibrary:\r\n");
    PrintLine({k, percent}, " Library\r\n");
    PrintLine({kLibraryK - k, 100 - percent}, " Free\r\n");
}

// ---- Saved variables ----

void PrintSavedVariables()
{
    const uint8_t* p = SavedVarsFlash;
    int64_t i = 0, count = 0;
    // A record is a type byte, a name up to its zero, and the data. An integer named AB takes 1 +
    // 2 + 1 + 8 = 12 bytes. A type of 0 or 0xFF ends the list.
    while (i < kSavedVarsSize && p[i] != 0 && p[i] != 0xFF) {
        const uint8_t type = p[i++];
        while (p[i] != 0)
            ++i;
        ++i;
        // This bit is tested first: with it set, a 4-byte length gives the size of the data
        // whatever the other type bits say. The length may lie at any address, hence the memcpy.
        if (type & 0x80) {
            uint32_t length;
            std::memcpy(&length, p + i, sizeof length);
            i += 4 + length;
        } else if (type & (kTypeFloat | kTypeInteger)) {
            i += 8;
        } else {
            i += 1 + p[i];
        }
        ++count;
    }
    const Usage used = UsageOf(i, kSavedVarsSize, count > 0);
    Print("\r\nSaved Variables:\r\n");
    if (count > 0) {
        PrintAmount(used);
        PrintPadded(count, 2);
        Print(count == 1 ? " Saved Variable (" : " Saved Variables (");
        PrintPlain(i);
        Print(" bytes)\r\n");
    }
    PrintLine({kSavedVarsSize / 1024 - used.k, 100 - used.percent}, " Free\r\n");
}

// ---- RAM ----

int64_t VariableBytes(VarSlot& slot)
{
    if (slot.value.i == 0 || (slot.type & kTypeReference))
        return 0;
    if (!slot.IsArray()) {
        // A string held inside its own slot adds nothing, since PrintRam already counts the slots
        // by the chunk. Any other string counts 256 bytes.
        const bool own_string = slot.ValueType() == kTypeString && slot.value.p >= reinterpret_cast<uint8_t*>(&slot) &&
                                slot.value.p < reinterpret_cast<uint8_t*>(&slot + 1);
        if (slot.ValueType() == kTypeString)
            return own_string ? 0 : 256;
        return slot.ValueType() == kTypeStruct ? (slot.ElementSize() + 255) / 256 * 256 : 0;
    }
    int64_t elements = 1;
    // Each dimension holds its upper bound: 10 and 5 with option base 0 make 11 * 6 = 66 elements,
    // which at 8 bytes are 528 and round up to 768. A bound of -2 makes the count 0.
    for (int d = 0; d < kMaxDimensions && slot.dims[d] != 0; ++d)
        elements *= slot.dims[d] == -2 ? 0 : slot.dims[d] + 1 - g_OptionBase;
    const int64_t size = slot.ValueType() & kTypeNumber ? 8 : slot.ElementSize();
    return (elements * size + 255) / 256 * 256;
}

void PrintRam()
{
    const int64_t whole = int64_t{heap_memory_size} + PSRAMsize + kVariableSlots * 8;
    int64_t variables = 0, bytes = 0;
    for (VarSlot* slot : g_slotrec) {
        if ((slot->type & ~kTypeErased) == 0)
            continue;
        ++variables;
        bytes += VariableBytes(*slot);
    }
    // Chunks count in full, however few of their slots are in use.
    int chunks = g_varmem.global_count;
    for (const VarSlot* chunk : g_varmem.local)
        chunks += chunk != nullptr;
    bytes += int64_t{kChunkSize} * chunks;

    const Usage used = UsageOf(bytes, whole, variables > 0);
    // General is the used heap less the variables' share. That share is worked out, not read from
    // the heap, so the difference is kept from going below 0.
    const int64_t general_bytes = std::max<int64_t>(UsedHeap() - bytes, 0);
    const Usage general{Kilobytes(general_bytes), general_bytes * 100 / whole};
    Print("\r\nRAM:\r\n");
    PrintCounted(used, " ", variables, " Variable");
    PrintLine(general, " General\r\n");
    PrintLine({Kilobytes(whole) - used.k - general.k, 100 - used.percent - general.percent}, " Free\r\n");
}

} // namespace

void PrintMemoryReport()
{
    PrintProgram();
    PrintLibrary();
    PrintSavedVariables();
    PrintRam();
}

} // namespace fw
