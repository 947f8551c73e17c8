/*
 * Saves BASIC variables as packed records in one flash area and copies them back by name. VarSave
 * resolves its arguments, builds the whole new area in an AreaImage from the old records it keeps
 * plus the new ones, and then erases and rewrites the flash. VarRestore walks the same records
 * with RecordReader, finds or makes each variable, checks that the data fits and copies it. The
 * reader is also what VarSave and MeasureSavedVars rely on, so a change to the record layout must
 * be made in Record::Size, RecordReader::Next and AreaImage::Add together.
 */
#include "firmware/storage/flash/saved_variables.h"

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/sdk/flash.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/storage/flash/flash_writer.h"

#include <algorithm>
#include <cstring>

// The area holds records, packed, until a flags byte of 0 or 0xFF:
//
//     flags | name 00 | for an array, the data's size in 32 bits | the data as it is in memory

namespace fw {

namespace {

constexpr int kMaxNames = 75;
constexpr uint8_t kArrayFlag = 0x80;
constexpr uint8_t kScalarTypes = kTypeNumber | kTypeString;

// What VAR SAVE allows for a record besides its data.
constexpr size_t kHeaderAllowance = 36;

using Bytes = std::span<const uint8_t>;

// Owns no bytes: name and data are views, into the flash for a stored record and into the live
// variable for one about to be saved. A view into the flash is good only until the area is erased.
struct Record {
    uint8_t flags = 0;
    std::string_view name;
    Bytes data;

    bool IsArray() const { return flags & kArrayFlag; }
    int Type() const { return flags & kScalarTypes; }
    // A numeric scalar named COUNT takes 1 + 5 + 1 + 8 = 15 bytes; an array of ten 8-byte numbers
    // named A takes 1 + 1 + 1 + 4 + 80 = 87.
    size_t Size() const { return 1 + name.size() + 1 + (IsArray() ? sizeof(uint32_t) : 0) + data.size(); }
};

// A record that would reach beyond the area ends the list.
class RecordReader {
public:
    bool Next(Record& record)
    {
        if (rest_.empty() || rest_[0] == 0 || rest_[0] == kErasedFlash)
            return false;
        record.flags = rest_[0];
        const char* name = AsChars(rest_.data() + 1);
        // The search for the terminating zero is bounded by the bytes left and by kSlotNameSize,
        // so damaged contents cannot send it past the area.
        record.name = {name, strnlen(name, std::min<size_t>(rest_.size() - 1, kSlotNameSize))};
        record.data = {};
        // With data still empty, Size() yields just the header, and so the offset at which the
        // data begins.
        const size_t header_size = record.Size();
        if (header_size >= rest_.size())
            return false;

        // A string is stored as a length byte and its characters, so "abc" takes 3 + 1 = 4 bytes.
        // For an array this guess is replaced by the size kept in the last four header bytes,
        // copied with memcpy because packed records are not aligned.
        uint32_t size = record.Type() == kTypeString ? rest_[header_size] + 1 : sizeof(int64_t);
        if (record.IsArray())
            std::memcpy(&size, &rest_[header_size - sizeof size], sizeof size);
        // Subtracting on the right avoids an overflow that adding a huge stored size to the header
        // could cause; the check above ensures the difference is positive.
        if (size > rest_.size() - header_size)
            return false;
        record.data = rest_.subspan(header_size, size);
        rest_ = rest_.subspan(record.Size());
        return true;
    }

private:
    Bytes rest_{SavedVarsFlash, kSavedVarsSize};
};

// The new contents of the area, built in memory so that nothing is erased before it is known to fit.
class AreaImage {
public:
    void Add(const Record& record)
    {
        // A 15-byte record with 8 bytes of data is tested as 36 + 8 = 44, yet size_ grows by 15.
        // The actual size counts when a long name makes it the larger of the two.
        if (size_ + std::max(kHeaderAllowance + record.data.size(), record.Size()) > kSavedVarsSize)
            StandardError(Err::NotEnoughMemory);
        Put(&record.flags, 1);
        Put(record.name.data(), record.name.size());
        Put("", 1);
        const uint32_t data_size = record.data.size();
        if (record.IsArray())
            Put(&data_size, sizeof data_size);
        Put(record.data.data(), data_size);
    }

    void Store() const
    {
        // The kept records have been copied into bytes_ by now, so erasing their source does no
        // harm. Clearing before the stream opens also keeps the wait in ClearSavedVars out of the
        // stream's interrupt mask. The 0xFF padding of the last page, or the erased flash behind
        // it, ends the list for the reader.
        ClearSavedVars();
        FlashWriteInit(kSavedVarsOffset);
        FlashWriteBytes(bytes_, size_);
        FlashWriteClose();
    }

private:
    void Put(const void* data, size_t count)
    {
        std::memcpy(bytes_ + size_, data, count);
        size_ += count;
    }

    uint8_t* bytes_ = GetTempArray<uint8_t>(kSavedVarsSize);
    size_t size_ = 0;
};

size_t ArrayBytes(const VarSlot& array)
{
    return size_t(array.ElementCount()) * array.ElementSize();
}

// Accepts a bare variable name with nothing after it. The variable must exist, and constants,
// references, structures, single array elements and variables at a level other than 0 are refused.
VarSlot* VariableToSave(Text name)
{
    checkend(skipvar(name));
    const Variable variable = FindVariable(name, kMustExist | kWholeArray);
    VarSlot* slot = variable.slot;
    const bool is_element = slot->IsArray() && !variable.whole_array;
    if (slot->IsConstant() || slot->IsReference() || slot->level != 0 || (slot->type & kTypeStruct) || is_element)
        StandardError(Err::InvalidVariable);
    return slot;
}

Record RecordOf(VarSlot& variable)
{
    const auto* data = static_cast<const uint8_t*>(variable.Data());
    // Keeps the type bits and whether the type was explicit, since VariableToRestore needs both to
    // spell the name again.
    Record record{.flags = uint8_t(variable.type & (kScalarTypes | kTypeExplicit)), .name = variable.Name()};
    if (variable.IsArray()) {
        record.flags |= kArrayFlag;
        record.data = {data, ArrayBytes(variable)};
    } else {
        record.data = {data, record.Type() == kTypeString ? data[0] + size_t{1} : sizeof(int64_t)};
    }
    return record;
}

// VAR SAVE name [, name ...]
void VarSave(Text text)
{
    // All names are resolved before the image is begun, so a bad argument raises its error with
    // the flash untouched.
    const Arguments args(text, kMaxNames);
    VarSlot* slots[kMaxNames];
    const std::span variables(slots, args.size());
    for (int i = 0; i < args.size(); ++i) {
        if (!args.Has(i))
            SyntaxError();
        variables[i] = VariableToSave(args[i]);
    }

    AreaImage image;
    Record old;
    for (RecordReader reader; reader.Next(old);) {
        // Matches by name alone, whatever the type: the old record is dropped here and the new one
        // is added behind those that are kept.
        if (std::ranges::none_of(variables, [&](const VarSlot* variable) { return variable->Name() == old.name; }))
            image.Add(old);
    }
    for (VarSlot* variable : variables)
        image.Add(RecordOf(*variable));
    image.Store();
}

// A scalar that does not exist yet is made with the saved type; an array must exist.
Variable VariableToRestore(const Record& record)
{
    uint8_t* reference = TempString(record.name);
    // An existing variable is checked before the lookup below, so that a clash of type or a
    // constant gets an error that names it.
    if (const int index = FindSlotByName(record.name); index >= 0) {
        const VarSlot& existing = *g_slotrec[index];
        if (existing.ValueType() != record.Type())
            error("$ type conflict", record.name);
        if (existing.IsConstant())
            error("$ is a constant", record.name);
    }
    const bool is_explicit = record.flags & kTypeExplicit;
    // Rebuilds the name as a program would write it: an integer array A becomes A%(), a string N
    // whose type was not explicit becomes N$. A scalar of explicit type gets no suffix, and its
    // type reaches FindVariable through the flags in mode.
    if (!is_explicit || record.IsArray())
        AppendString(reference, record.Type() == kTypeString ? "$" : record.Type() == kTypeInteger ? "%" : "!");
    if (record.IsArray())
        AppendString(reference, "()");
    const int mode = record.IsArray() ? kMustExist | kWholeArray : record.flags;
    const Variable variable = FindVariable(AsText(MtoC(reference)), mode);
    ClearSpecificTempMemory(reference);
    return variable;
}

void Restore(const Record& record)
{
    const Variable variable = VariableToRestore(record);
    // Compares total bytes, not dimensions, so an array of another shape but the same size is
    // accepted.
    if (record.IsArray() && record.data.size() != ArrayBytes(*variable.slot))
        StandardError(Err::ArraySize);
    if (variable.IsString()) {
        // The same size in bytes may be cut into strings of another length.
        const size_t stride = record.IsArray() ? variable.size + 1 : record.data.size();
        // Four strings of up to 31 characters fill 128 bytes, as do eight of up to 15. Read with a
        // stride of 16, any length byte above 15 is refused before anything is copied. A scalar
        // goes round once and has just its own length checked.
        for (size_t at = 0; at < record.data.size(); at += stride) {
            if (record.data[at] > variable.size)
                error("String too long");
        }
    }
    std::memcpy(variable.data, record.data.data(), record.data.size());
}

// VAR RESTORE
void VarRestore(Text text)
{
    checkend(text);
    Record record;
    // Records take effect one at a time, so an error in one leaves those before it restored.
    for (RecordReader reader; reader.Next(record);)
        Restore(record);
}

// VAR CLEAR
void VarClear(Text text)
{
    checkend(text);
    ClearSavedVars();
}

} // namespace

void ClearSavedVars()
{
    WaitForHardware(260'000);
    safe_flash_range_erase(kSavedVarsOffset, kSavedVarsSize);
}

SavedVarsUsage MeasureSavedVars()
{
    SavedVarsUsage usage = {};
    Record record;
    // Adds up the real record sizes, without the allowance that VarSave applies, so a save can be
    // refused although this total seems to leave room.
    for (RecordReader reader; reader.Next(record); ++usage.variables)
        usage.bytes += record.Size();
    return usage;
}

void cmd_var()
{
    static constexpr Subcommand kForms[] = {{"CLEAR", VarClear}, {"RESTORE", VarRestore}, {"SAVE", VarSave}};
    if (!TrySubcommand(cmdline, kForms))
        StandardError(Err::UnknownCommand);
}

} // namespace fw
