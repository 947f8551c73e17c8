// MEMORY: the usage report, and fills, copies, packing and file transfers of raw memory.
//
// Addresses are the program's own and are not checked: a wild one faults, and the fault restarts the board.
#include <cstring>
#include <limits>

#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/memory/memory_share.h"
#include "firmware/system/memory/memory_usage.h"
#include "firmware/system/memory/raw_memory.h"

namespace fw {
namespace {

// A wrong number of arguments is a syntax error here.
struct Args : Arguments {
    // The base class splits the text first, so the number of arguments is known here.
    Args(Text text, int minimum, int maximum) : Arguments(text, maximum)
    {
        if (size() < minimum)
            SyntaxError();
    }
};

void RequireAligned(uint32_t address, uint32_t alignment)
{
    if (address % alignment != 0)
        error("Address not divisible by %", alignment);
}

// ---- SET ----

template <typename T>
void Fill(uint32_t address, T value, int64_t count, int64_t step = 1)
{
    // Offsets count in units of T: with 8-byte units and a step of 3, element 2 goes to address +
    // 48. A step of 0 writes the same unit again and again, and a count below 1 writes nothing.
    for (int64_t i = 0; i < count; ++i)
        StoreAt<T>(address + static_cast<uint32_t>(i * step * sizeof(T)), value);
}

// MEMORY SET [BYTE | SHORT | WORD] address, value, count: the address aligned to the unit, the value within it.
template <typename Unit>
void SetUnits(Text text)
{
    const Args args(text, 3, 3);
    const uint32_t address = GetPokeAddr(args[0]);
    if constexpr (sizeof(Unit) > 1)
        RequireAligned(address, sizeof(Unit));
    // The range is checked before the cast, so 256 for a byte is refused instead of being cut down
    // to 0.
    const auto value = static_cast<Unit>(args.Int(1, 0, std::numeric_limits<Unit>::max()));
    Fill(address, value, args.Int(2));
}

// MEMORY SET INTEGER address, value, count [, step]
void SetIntegers(Text text)
{
    const Args args(text, 3, 4);
    const uint32_t address = GetPokeAddr(args[0]);
    RequireAligned(address, 8);
    const int64_t value = args.Int(1);
    const int64_t count = args.Int(2);
    const int64_t step = args.Has(3) ? args.Int(3, 0, 65535) : 1;
    // A negative value keeps its bit pattern: -1 sets all 64 bits of each element.
    Fill(address, static_cast<uint64_t>(value), count, step);
}

// MEMORY SET FLOAT address, value, count [, step]
void SetFloats(Text text)
{
    const Args args(text, 3, 4);
    const uint32_t address = GetPokeAddr(args[0]);
    RequireAligned(address, 8);
    const double value = args.Number(1);
    const int64_t count = args.Int(2);
    const int64_t step = args.Has(3) ? args.Int(3, 0, 65535) : 1;
    // Stores the bits of the double, not its value as an integer: 1.0 goes in as
    // 0x3FF0000000000000.
    Fill(address, std::bit_cast<uint64_t>(value), count, step);
}

// ---- COPY ----

struct Steps {
    // Steps count elements, not bytes; 1 means that the elements lie side by side.
    int64_t source = 1;
    int64_t destination = 1;
};

// A step that is not given stays 1. A source step of 0 reads the same element for each
// destination.
Steps ReadSteps(const Args& args)
{
    Steps steps;
    if (args.Has(3))
        steps.source = args.Int(3, 0, 65535);
    if (args.size() > 4)
        steps.destination = args.Int(4, 0, 65535);
    return steps;
}

// Element by element, in the order that does not overwrite what is still to be read.
template <typename T>
void CopyElements(uint32_t source, uint32_t destination, int64_t count, Steps steps)
{
    // Elements side by side form one block, and memmove copes with overlap. The callers have
    // already ruled out a count below 1; a negative one would turn into a huge size here.
    if (steps.source == 1 && steps.destination == 1) {
        std::memmove(PointerTo<uint8_t>(destination), PointerTo<uint8_t>(source), count * sizeof(T));
        return;
    }
    const auto at = [](uint32_t base, int64_t index, int64_t step) {
        return base + static_cast<uint32_t>(index * step * sizeof(T));
    };
    if (source >= destination) {
        for (int64_t i = 0; i < count; ++i)
            StoreAt<T>(at(destination, i, steps.destination), LoadAt<T>(at(source, i, steps.source)));
    } else {
        // Three 8-byte elements from 1000 to 1016 with both steps 2 go last first: 1032 to 1048,
        // 1016 to 1032, 1000 to 1016. The other way round, the first store would destroy the
        // element at 1016 before it is read.
        for (int64_t i = count - 1; i >= 0; --i)
            StoreAt<T>(at(destination, i, steps.destination), LoadAt<T>(at(source, i, steps.source)));
    }
}

// MEMORY COPY INTEGER|FLOAT source, dest, count [, srcstep [, deststep]]
void CopyEights(Text text)
{
    const Args args(text, 3, 5);
    const int64_t count = args.Int(2);
    // Returns before the addresses are evaluated or checked for alignment, whereas CopyBytes
    // evaluates them whatever the count is.
    if (count < 1)
        return;
    const uint32_t source = GetPokeAddr(args[0]);
    RequireAligned(source, 8);
    const uint32_t destination = GetPokeAddr(args[1]);
    RequireAligned(destination, 8);
    // INTEGER and FLOAT share this form, because both are eight bytes wide and are moved as bare
    // bits.
    CopyElements<uint64_t>(source, destination, count, ReadSteps(args));
}

// MEMORY COPY source, dest, count [, srcstep [, deststep]]
void CopyBytes(Text text)
{
    const Args args(text, 3, 5);
    const uint32_t source = GetPeekAddr(args[0]);
    const uint32_t destination = GetPokeAddr(args[1]);
    const int64_t count = args.Int(2);
    const Steps steps = ReadSteps(args);
    if (count >= 1)
        CopyElements<uint8_t>(source, destination, count, steps);
}

// ---- PACK and UNPACK ----

struct Side {
    uint32_t address;
    int64_t elements = -1; // of an array; -1 for a plain address
};

// An argument that CheckEmpty accepts is parsed as an integer array, whose length lets the callers
// check its capacity. Otherwise the argument is an address expression of unknown extent, and
// elements stays -1.
Side ReadSide(const Args& args, int n, bool writable)
{
    if (!CheckEmpty(args[n]))
        return {GetPokeAddr(args[n])};
    const IntegerArray array = parseintegerarray(args[n], {.argument = n + 1, .rank = 1, .writable = writable});
    return {AddressOf(array.bytes), array.count};
}

int FieldSize(const Args& args)
{
    const auto size = static_cast<int>(args.Int(3, 1, 32));
    // The range above still admits widths such as 2 or 12, for which PutField and GetField have no
    // case of their own.
    if (size != 1 && size != 4 && size != 8 && size != 16 && size != 32)
        error("Invalid size");
    return size;
}

// Fields of 1, 4 and 8 bits are reached by byte accesses, so their start needs no alignment.
void RequirePackedAlignment(uint32_t address, int size)
{
    if (size == 16)
        RequireAligned(address, 2);
    else if (size == 32)
        RequireAligned(address, 4);
}

// Fields fill each byte from its low end, and bits of the value above the field's size are
// dropped. Sizes 1 and 4 rely on i ascending from 0: the first field of a byte overwrites it and
// later ones are ORed in. So the destination needs no clearing beforehand, and the unused top of
// the last byte becomes zero.
void PutField(uint32_t packed, int64_t i, int size, uint64_t value)
{
    switch (size) {
    case 1: {
        // Field 10 is bit 2 of byte 1, from 10 / 8 and 10 % 8.
        const uint32_t at = packed + static_cast<uint32_t>(i / 8);
        const uint8_t old = i % 8 == 0 ? 0 : LoadAt<uint8_t>(at);
        StoreAt<uint8_t>(at, static_cast<uint8_t>(old | (value & 1) << (i % 8)));
        break;
    }
    case 4: {
        const uint32_t at = packed + static_cast<uint32_t>(i / 2);
        // Field 4 stores byte 2 with an empty high half, which field 5 then fills.
        if (i % 2 == 0)
            StoreAt<uint8_t>(at, static_cast<uint8_t>(value & 0xF));
        else
            StoreAt<uint8_t>(at, static_cast<uint8_t>(LoadAt<uint8_t>(at) | (value & 0xF) << 4));
        break;
    }
    case 8: StoreAt<uint8_t>(packed + static_cast<uint32_t>(i), static_cast<uint8_t>(value)); break;
    case 16: StoreAt<uint16_t>(packed + static_cast<uint32_t>(i * 2), static_cast<uint16_t>(value)); break;
    default: StoreAt<uint32_t>(packed + static_cast<uint32_t>(i * 4), static_cast<uint32_t>(value)); break;
    }
}

// Reads the layout that PutField writes. The result is extended with zeros, so a sign is not kept:
// -1 packed into 8 bits comes back as 255.
uint64_t GetField(uint32_t packed, int64_t i, int size)
{
    switch (size) {
    case 1: return LoadAt<uint8_t>(packed + static_cast<uint32_t>(i / 8)) >> (i % 8) & 1;
    // The shift is done before the mask: field 5 takes byte 2, shifts it down by 4 and keeps the
    // low four bits.
    case 4: return LoadAt<uint8_t>(packed + static_cast<uint32_t>(i / 2)) >> (i % 2 * 4) & 0xF;
    case 8: return LoadAt<uint8_t>(packed + static_cast<uint32_t>(i));
    case 16: return LoadAt<uint16_t>(packed + static_cast<uint32_t>(i * 2));
    default: return LoadAt<uint32_t>(packed + static_cast<uint32_t>(i * 4));
    }
}

// MEMORY PACK source, dest, count, size
void Pack(Text text)
{
    const Args args(text, 4, 4);
    const int64_t count = args.Int(2);
    // With nothing to pack, the size and both addresses are not even evaluated.
    if (count < 1)
        return;
    const int size = FieldSize(args);
    const Side source = ReadSide(args, 0, false);
    const Side destination = ReadSide(args, 1, true);
    if (source.elements >= 0 && source.elements < count)
        error("Source array too small");
    // Each 64-bit element holds 64 / size fields, so two elements take 32 fields of 4 bits. A
    // plain address has no length to check.
    if (destination.elements >= 0 && destination.elements * 64 / size < count)
        StandardError(Err::DestinationTooSmall);
    RequireAligned(source.address, 8);
    RequirePackedAlignment(destination.address, size);
    // An element is loaded before its field is stored, and the fields never run ahead of the
    // elements, so a block can be packed onto its own start.
    for (int64_t i = 0; i < count; ++i)
        PutField(destination.address, i, size, LoadAt<uint64_t>(source.address + static_cast<uint32_t>(i * 8)));
}

// MEMORY UNPACK source, dest, count, size
void Unpack(Text text)
{
    const Args args(text, 4, 4);
    const int64_t count = args.Int(2);
    if (count < 1)
        return;
    const int size = FieldSize(args);
    const Side source = ReadSide(args, 0, false);
    const Side destination = ReadSide(args, 1, true);
    // Here the source is the packed side, so its capacity counts in fields and the destination's
    // in whole elements: three source elements hold 12 fields of 16 bits.
    if (source.elements >= 0 && source.elements * 64 / size < count)
        error("Source array too small");
    if (destination.elements >= 0 && destination.elements < count)
        StandardError(Err::DestinationTooSmall);
    RequirePackedAlignment(source.address, size);
    RequireAligned(destination.address, 8);
    for (int64_t i = 0; i < count; ++i)
        StoreAt<uint64_t>(destination.address + static_cast<uint32_t>(i * 8), GetField(source.address, i, size));
}

// ---- PRINT and INPUT ----

struct Transfer {
    int fnbr;
    // In bytes, also when the address is that of an integer array.
    int64_t count;
    uint32_t address;
};

Transfer ReadTransfer(Text text, bool writable)
{
    const Args args(text, 3, 3);
    Text number = SkipSpaces(args[0]);
    if (*number == '#')
        ++number;
    const auto fnbr = static_cast<int>(getint(number, 1, 10));
    const int64_t count = args.Int(1);
    Transfer transfer{fnbr, count, 0};
    if (CheckEmpty(args[2])) {
        const IntegerArray array = parseintegerarray(args[2], {.argument = 3, .rank = 1, .writable = writable});
        // An element has 8 bytes, so 100 bytes need 13 elements; 12 would hold only 96.
        if (static_cast<int64_t>(array.count) * 8 < count)
            error("Source array too small");
        transfer.address = AddressOf(array.bytes);
    } else {
        transfer.address = writable ? GetPokeAddr(args[2]) : GetPeekAddr(args[2]);
    }
    // Checked for both directions and before the count is looked at, so a closed file is an error
    // even if nothing is to be transferred.
    if (!IsFileOpen(fnbr))
        error("File % not open", fnbr);
    return transfer;
}

// MEMORY PRINT [#]fnbr, count, source
void PrintToFile(Text text)
{
    const Transfer t = ReadTransfer(text, false);
    // The count must be positive before the cast, which would make a large unsigned length of a
    // negative one.
    if (t.count > 0)
        FilePutData(PointerTo<uint8_t>(t.address), t.fnbr, static_cast<uint32_t>(t.count));
}

// MEMORY INPUT [#]fnbr, count, dest
void InputFromFile(Text text)
{
    const Transfer t = ReadTransfer(text, true);
    // A short file is noticed only after the read, so the bytes that it did supply are already in
    // memory when the error is raised.
    if (t.count > 0 && FileGetData(t.fnbr, PointerTo<uint8_t>(t.address), static_cast<uint32_t>(t.count)) < t.count)
        error("End of file");
}

// The longer forms stand before the plain COPY and SET that they begin with, so that a search from
// the top meets them first. SET without a unit works in bytes, as SET BYTE does.
constexpr Subcommand kForms[] = {
    {"SHARE", cmd_memory_share},
    {"PACK", Pack},
    {"PRINT", PrintToFile},
    {"INPUT", InputFromFile},
    {"UNPACK", Unpack},
    {"COPY INTEGER", CopyEights},
    {"COPY FLOAT", CopyEights},
    {"COPY", CopyBytes},
    {"SET BYTE", SetUnits<uint8_t>},
    {"SET SHORT", SetUnits<uint16_t>},
    {"SET WORD", SetUnits<uint32_t>},
    {"SET INTEGER", SetIntegers},
    {"SET FLOAT", SetFloats},
    {"SET", SetUnits<uint8_t>},
};

} // namespace

void cmd_memory()
{
    // The report is what remains when none of the forms is taken.
    if (!TrySubcommand(cmdline, kForms))
        PrintMemoryReport();
}

} // namespace fw
