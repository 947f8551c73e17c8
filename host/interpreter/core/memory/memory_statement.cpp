// MEMORY and its forms, which fill, copy, pack and move the simulated memory's bytes.
#include "host/devices/models/board.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/memory/memory_access.h"
#include "host/interpreter/core/memory/memory_share.h"
#include "host/interpreter/core/memory/simulated_memory.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/open_files.h"

#include <bit>

namespace host {
namespace {

// More items than SAVE DATA may write would only exhaust the PC's memory or hold the program inside one statement.
constexpr int64_t kMostItems = 16777216;
constexpr std::string_view kOutOfBounds = "Number out of bounds";

// Checks only the upper limit. Zero and negative counts pass, and each caller deals with them: SET
// loops zero times, COPY and the file transfers return, and PACK and UNPACK raise an error.
bool CheckItemCount(int64_t number)
{
    return Require(number <= kMostItems, kOutOfBounds);
}

// The increment counts items, not bytes: item 3 of 4 bytes with increment 2 from 1000 is at 1000 +
// 3 * 4 * 2 = 1024. A negative increment walks downwards, and 0 stays on one address.
int64_t ItemAddress(int64_t start, int64_t i, int64_t bytes, int64_t increment)
{
    return WrappingAdd(start, WrappingMultiply(WrappingMultiply(i, bytes), increment));
}

struct ItemSize {
    int bytes = 1;
    bool is_float = false; // the items are the bit patterns of doubles
};

// An optional size word; one byte when there is none.
ItemSize ScanItemSize(bool all_widths)
{
    if (AcceptKeyword("FLOAT"))
        return {8, true};
    if (AcceptKeyword("INTEGER"))
        return {8};
    if (all_widths && AcceptKeyword("SHORT"))
        return {2};
    if (all_widths && AcceptKeyword("WORD"))
        return {4};
    // BYTE is consumed only so that the address comes next; the size is 1 with or without it.
    if (all_widths)
        AcceptKeyword("BYTE");
    return {1};
}

// MEMORY SET [BYTE | SHORT | WORD | INTEGER | FLOAT] address, value, number [, increment]
void MemorySet()
{
    constexpr std::string_view kUsage =
        "Use MEMORY SET [BYTE | SHORT | WORD | INTEGER | FLOAT] address, value, number [, increment]";
    const auto [size, is_float] = ScanItemSize(true);
    const int64_t address = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const InterpValue value = EvalExpression();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t number = EvalInteger();
    int64_t increment = 1;
    // A false result alone can mean that there is no increment, which leaves it at 1; only a
    // pending error ends the statement.
    if (!ScanOptionalCommaInt(increment) && ErrorPending())
        return;
    if (!ExpectStatementEnd() || !CheckItemCount(number))
        return;
    // Only the start needs the test, since every step is a multiple of the size.
    if (!Require(size == 1 || address % size == 0, "Address not divisible by " + std::to_string(size)))
        return;
    // FLOAT stores the double's own bits, so 1 becomes 0x3FF0000000000000; the other sizes take
    // the value as an integer.
    const uint64_t pattern =
        is_float ? std::bit_cast<uint64_t>(value.number) : static_cast<uint64_t>(ValueToInteger(value));
    for (int64_t i = 0; i < number && !ErrorPending(); ++i)
        PokeBytes(ItemAddress(address, i, size, increment), pattern, size);
}

// MEMORY COPY [INTEGER | FLOAT] source, destination, number [, sourceincrement [, destinationincrement]]
void MemoryCopy()
{
    constexpr std::string_view kUsage = "Use MEMORY COPY [INTEGER | FLOAT] source, destination, number [, "
                                        "sourceincrement [, destinationincrement]]";
    // Only the size matters here. A copy moves bit patterns, so FLOAT and INTEGER act alike.
    const int size = ScanItemSize(false).bytes;
    const int64_t source = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t destination = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t number = EvalInteger();
    int64_t source_increment = 1;
    int64_t destination_increment = 1;
    // The second increment is looked for only after a first one, as it cannot stand alone.
    if (ScanOptionalCommaInt(source_increment))
        ScanOptionalCommaInt(destination_increment);
    // A count below 1 must end here: a negative one would turn into a huge size for the vector.
    if (!ExpectStatementEnd() || !CheckItemCount(number) || number < 1)
        return;
    // Every item is read before any is written, so that overlapping areas copy as they were.
    std::vector<uint64_t> items(static_cast<size_t>(number));
    for (int64_t i = 0; i < number; ++i)
        items[i] = PeekBytes(ItemAddress(source, i, size, source_increment), size);
    for (int64_t i = 0; i < number && !ErrorPending(); ++i)
        PokeBytes(ItemAddress(destination, i, size, destination_increment), items[i], size);
}

// One side of PACK or UNPACK: an array, whose values are exact 64-bit integers, or an address.
struct PackSide {
    ArrayRef array;
    int64_t address = 0;
    // A copy taken by Scan. Read and Write work on it, and the program's array changes only in
    // Store.
    std::vector<int64_t> values; // of an array

    bool IsArray() const { return static_cast<bool>(array); }

    bool Scan()
    {
        // Anything that is not an array argument is evaluated as an address.
        if (!IsArrayArgumentNext()) {
            address = EvalInteger();
            return !ErrorPending();
        }
        array = ScanArrayArgument();
        if (!array)
            return false;
        if (!Require(!array.IsString(), "A numeric array is needed, not " + array.Name() + "()"))
            return false;
        const int64_t count = array.Count();
        if (!CheckAllocation(count, sizeof(int64_t)))
            return false;
        values.resize(static_cast<size_t>(count));
        // Elements of a float array are rounded to integers, halves away from zero; integer
        // elements are taken unchanged.
        for (int64_t k = 0; k < count; ++k)
            values[k] = array.IsInteger() ? array.IntegerAt(k) : RoundHalfAway(array.NumberAt(k));
        return !ErrorPending();
    }

    int64_t Count() const { return static_cast<int64_t>(values.size()); }

    // Item i is an array element or the 8-byte word at address + 8 * i. The index is not checked
    // here, so the caller must have compared Count() first.
    int64_t Read(int64_t i) const
    {
        return IsArray() ? values[i] : static_cast<int64_t>(PeekBytes(WrappingAdd(address, 8 * i), 8));
    }

    void Write(int64_t i, int64_t value)
    {
        if (IsArray())
            values[i] = value;
        else
            PokeBytes(WrappingAdd(address, 8 * i), static_cast<uint64_t>(value), 8);
    }

    // An array is written back whole; an integer array keeps every bit of its words.
    void Store(int64_t produced) const
    {
        // Sets only the first `produced` elements, leaving the rest of the array alone, and does
        // nothing for an address, whose words Write has already stored.
        for (int64_t k = 0; k < produced && IsArray() && !ErrorPending(); ++k)
            array.SetInteger(k, values[k]);
    }
};

// MEMORY PACK | UNPACK source, destination, number, size
void MemoryPackUnpack(bool is_unpack)
{
    const std::string word = is_unpack ? "UNPACK" : "PACK";
    constexpr std::string_view kUsage = "Use MEMORY PACK | UNPACK source%(), dest%(), number, size";
    PackSide source;
    PackSide destination;
    if (!source.Scan() || !ExpectCommaOrError(kUsage) || !destination.Scan() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t number = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(kUsage))
        return;
    const int64_t bits = EvalInteger();
    if (!ExpectStatementEnd())
        return;
    // Each allowed size divides 64, so an item never straddles two words, and the shift that
    // builds the mask stays below 64.
    if (!Require(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 32,
                 "MEMORY " + word + ": size must be 1, 4, 8, 16 or 32") ||
        !Require(number >= 1, "MEMORY " + word + ": number must be 1 or more") || !CheckItemCount(number))
        return;
    // With 11 items of 32 bits, a word holds 2, so 6 words are needed, the last one half used.
    const int64_t per_word = 64 / bits;
    const int64_t words = (number + per_word - 1) / per_word;
    const uint64_t mask = (uint64_t{1} << bits) - 1;
    // The packed side is counted in words, the unpacked side in items with one 64-bit word each.
    const int64_t source_needs = is_unpack ? words : number;
    const int64_t destination_needs = is_unpack ? number : words;
    // An array must hold all that will be read or written; an address has no length to compare.
    // Both are checked before anything changes.
    if (!Require(!source.IsArray() || source.Count() >= source_needs,
                 "MEMORY " + word + ": the source array is too small") ||
        !Require(!destination.IsArray() || destination.Count() >= destination_needs,
                 "MEMORY " + word + ": the destination array is too small"))
        return;
    if (is_unpack) {
        for (int64_t i = 0; i < number && !ErrorPending(); ++i) {
            // With 16 bits, item 5 is in word 5 / 4 = 1 at shift 1 * 16. Items come out unsigned,
            // so a -1 packed in 8 bits returns as 255.
            const auto packed = static_cast<uint64_t>(source.Read(i / per_word));
            destination.Write(i, static_cast<int64_t>((packed >> (i % per_word * bits)) & mask));
        }
    } else {
        // All words are complete before the first is written, so a destination address that
        // overlaps the source cannot alter items still to be read. The words start at 0 because
        // items are combined with OR, and unused bits stay 0.
        std::vector<uint64_t> packed(static_cast<size_t>(words), 0);
        for (int64_t i = 0; i < number; ++i)
            packed[i / per_word] |= (static_cast<uint64_t>(source.Read(i)) & mask) << (i % per_word * bits);
        for (int64_t w = 0; w < words && !ErrorPending(); ++w)
            destination.Write(w, static_cast<int64_t>(packed[w]));
    }
    // For an array this is the step that makes the result visible to the program.
    destination.Store(destination_needs);
}

// MEMORY PRINT | INPUT [#]fnbr, n, int_array%() | address
void MemoryFileTransfer(bool is_input)
{
    const std::string usage =
        "Use MEMORY " + std::string(is_input ? "INPUT" : "PRINT") + " [#]fnbr, n, int_array%() | address";
    // The "#" is optional, so the result is ignored.
    AcceptText("#");
    const auto number = static_cast<int>(EvalIntInRange(1, kFileNumbers));
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return;
    const int64_t count = EvalInteger();
    if (ErrorPending() || !ExpectCommaOrError(usage))
        return;
    ArrayRef array;
    int64_t address = 0;
    if (IsArrayArgumentNext()) {
        array = ScanArrayArgument();
        // The count is in bytes, and each element holds 8 of them. The test applies to both PRINT
        // and INPUT.
        if (!array || !Require(array.IsInteger(), "Argument 3 must be an integer array") ||
            !Require(array.Count() * 8 >= count, "Source array too small"))
            return;
    } else {
        address = EvalInteger();
    }
    if (!ExpectStatementEnd() || !CheckItemCount(count))
        return;
    // A reference, so that moving the position below changes the open file's own.
    OpenChannel& channel = g_OpenFiles[number];
    const std::string file = std::to_string(number);
    // A count below 1 does nothing, but only after the check that the file is open.
    if (!Require(channel.kind == ChannelKind::File, "File " + file + " not open") || count < 1)
        return;
    std::string bytes;
    if (!is_input) {
        if (!Require(channel.mode != FileMode::Input, "File #" + file + " is open for INPUT"))
            return;
        bytes.resize(static_cast<size_t>(count));
        // An element gives its lowest byte first: byte 10 comes from element 1, shifted right by
        // 16 bits.
        for (int64_t i = 0; i < count; ++i)
            bytes[i] = static_cast<char>(array ? static_cast<uint64_t>(array.IntegerAt(i / 8)) >> (i % 8 * 8)
                                               : PeekSimulatedByte(WrappingAdd(address, i)));
        const size_t written = channel.file.WriteAt(channel.position, bytes.data(), bytes.size());
        // Moves by what was really written, even when a short write raises the error below.
        channel.position += written;
        RaiseUnless(written == bytes.size(), "Cannot write to file #" + file);
        return;
    }
    if (!Require(channel.mode == FileMode::Input || channel.mode == FileMode::Random,
                 "File #" + file + " is open for OUTPUT"))
        return;
    bytes.resize(static_cast<size_t>(count));
    // Shrinks the buffer to the bytes that arrived; a failed read counts as none and ends as "End
    // of file".
    bytes.resize(channel.file.ReadAt(channel.position, bytes.data(), bytes.size()).value_or(0));
    channel.position += bytes.size();
    const auto got = static_cast<int64_t>(bytes.size());
    // Replaces only the bytes that were read. With 10 bytes, element 1 gets new values in its two
    // lowest bytes and keeps the upper six.
    for (int64_t k = 0; array && k * 8 < got && !ErrorPending(); ++k) {
        auto word = static_cast<uint64_t>(array.IntegerAt(k));
        for (int64_t j = 0; j < 8 && k * 8 + j < got; ++j)
            word = (word & ~(uint64_t{0xFF} << (8 * j))) | uint64_t{static_cast<uint8_t>(bytes[k * 8 + j])} << (8 * j);
        array.SetInteger(k, static_cast<int64_t>(word));
    }
    for (int64_t j = 0; !array && j < got && !ErrorPending(); ++j)
        PokeByte(WrappingAdd(address, j), static_cast<uint8_t>(bytes[j]));
    // A short read stores what there was and moves the position before it raises the error.
    if (!ErrorPending())
        RaiseUnless(got == count, "End of file");
}

// Pads on the left to line up the columns; a longer number is not cut.
std::string Right(int64_t n, size_t width)
{
    std::string text = std::to_string(n);
    return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// The board's report, from what the program and its global variables would take there.
void ReportMemory()
{
    const int64_t program_k = g_Board.rp2350 ? 316 : 180;
    const int64_t ram_k = g_Board.rp2350 ? 360 : 228;
    const std::string text = GetEditorText();
    // Rounds to the nearest K: 511 bytes count as 0 and 512 as 1.
    const auto prog = (static_cast<int64_t>(text.size()) + 512) / 1024;
    int64_t bytes = 0;
    int64_t variables = 0;
    for (const Variable* variable : g_ScopeTable[0].variables) {
        ++variables;
        // Each string is counted as 256 bytes and each array number as 8. A plain number adds to
        // the count of variables but not to the bytes.
        if (variable->IsArray()) {
            const int64_t elements = variable->array.CountExistingElements();
            bytes += elements * (variable->value.IsString() ? 256 : 8);
        } else if (variable->value.IsString()) {
            bytes += 256;
        }
    }
    const int64_t ram = (bytes + 512) / 1024;
    // The free share is 100 minus the used one, so the two always add up: 45K of 180K shows 25%
    // and 75%.
    const std::string report = Right(prog, 4) + "K (" + Right(prog * 100 / program_k, 2) + "%) Program (" +
                               std::to_string(CountTextLines(text)) + " lines)\n" + Right(program_k - prog, 4) + "K (" +
                               Right(100 - prog * 100 / program_k, 2) + "%) Free\n\nSaved Variables:\n" +
                               "  16K (100%) Free\n\nRAM:\n   0K ( 0%) " + std::to_string(variables) + " Variables\n" +
                               Right(ram, 4) + "K (" + Right(ram * 100 / ram_k, 2) + "%) General\n" +
                               Right(ram_k - ram, 4) + "K (" + Right(100 - ram * 100 / ram_k, 2) + "%) Free";
    PrintMultiLine(0, "Program:\n" + report);
}

} // namespace

void StmtMemory()
{
    // MEMORY with nothing after it prints the report; otherwise the next word picks a form from
    // the table.
    if (AtStatementEnd())
        return ReportMemory();
    static constexpr Subcommand kForms[] = {
        {"SET", MemorySet},
        {"COPY", MemoryCopy},
        {"PACK", [] { MemoryPackUnpack(false); }},
        {"UNPACK", [] { MemoryPackUnpack(true); }},
        {"PRINT", [] { MemoryFileTransfer(false); }},
        {"INPUT", [] { MemoryFileTransfer(true); }},
        {"SHARE", StmtMemoryShare},
    };
    DispatchSubcommand(kForms, "Use MEMORY, MEMORY SET, MEMORY COPY, MEMORY PACK, MEMORY UNPACK, MEMORY PRINT, "
                               "MEMORY INPUT or MEMORY SHARE");
}

} // namespace host
