// STRUCT: whole structures and arrays of structures at once, and STRUCT( ), which looks into them.
#include "common/text/encoding.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/run/execution.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/text_case.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/core/variables/variables.h"
#include "host/interpreter/functions/patterns.h"
#include "host/interpreter/storage/open_files.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace host {
namespace {

// `k` counts elements from 0 in storage order, whatever the number of dimensions or the OPTION
// BASE. The shape turns it into the subscript text that ends a variable's key.
std::string ElementSubscript(const ArrayShape& shape, int64_t k)
{
    return shape.Subscript(shape.IndexOf(k));
}

// For keys with one subscript. The caller has already added the OPTION BASE, so under base 1 the
// third element, running number 2, arrives as 3 and gives "(3)".
std::string IndexSubscript(int64_t index)
{
    return "(" + std::to_string(index) + ")";
}

// A reference of the Structure form, else the message.
std::optional<StructRef> ResolveStructure(std::string_view message)
{
    StructRef ref;
    if (ResolveMemberReference(ref) == MemberReference::Structure)
        return ref;
    // An error raised while the reference was read says more than the general message, so it
    // stays. Either way an empty result means that an error is pending, and callers can simply
    // return.
    if (!ErrorPending())
        SetInterpreterError(message);
    return {};
}

// STRUCT COPY source TO destination
void StructCopy()
{
    const std::optional<StructRef> source = ResolveStructure("Source must be a structure variable");
    if (!source || !ExpectKeyword("TO", "Use STRUCT COPY source TO destination"))
        return;
    const std::optional<StructRef> destination = ResolveStructure("Destination must be a structure variable");
    if (!destination || !ExpectStatementEnd())
        return;
    // These checks come before anything is written, so a refused copy leaves the destination as it
    // was. The sizes matter for whole arrays alone, and a destination with more elements than the
    // source is accepted.
    if (!Require(source->whole_array == destination->whole_array,
                 "STRUCT COPY: use () on both, or single elements on both") ||
        !Require(source->type_name == destination->type_name, "Structure type mismatch") ||
        !Require(!source->whole_array || destination->shape.Count() >= source->shape.Count(),
                 "STRUCT COPY: the destination array is smaller than the source"))
        return;
    CopyStructValue(*destination, *source);
}

InterpValue EmptyValue(ValueType type)
{
    return type == ValueType::String ? StringValue(u"") : type == ValueType::Integer ? IntegerValue(0) : FloatValue(0);
}

// STRUCT CLEAR variable
void StructClear()
{
    const std::optional<StructRef> ref = ResolveStructure("Expected a structure variable");
    if (!ref || !ExpectStatementEnd())
        return;
    // A leaf is one plain value at the bottom of the structure, so nested structures need no
    // handling here. After an error the loop runs on without writing.
    for (const StructLeaf& leaf : CollectStructLeaves(*ref))
        if (!ErrorPending())
            SetVariableInScope(ref->level, leaf.key, leaf.type, EmptyValue(leaf.type));
}

// A whole array passes ResolveStructure, so it has to be turned away here: StructSwap exchanges
// one instance with another.
std::optional<StructRef> ResolveSwapped()
{
    std::optional<StructRef> ref = ResolveStructure("Expected a structure variable or element");
    if (ref && !Require(!ref->whole_array, "Expected a structure variable or element"))
        return {};
    return ref;
}

// STRUCT SWAP first, second
void StructSwap()
{
    const std::optional<StructRef> first = ResolveSwapped();
    if (!first || !ExpectText(",", "Use STRUCT SWAP var1, var2"))
        return;
    const std::optional<StructRef> second = ResolveSwapped();
    if (!second || !ExpectStatementEnd() || !Require(first->type_name == second->type_name, "Structure type mismatch"))
        return;
    // Equal type names make the two lists run in parallel: entry i names the same member on both
    // sides. The lists carry their own keys, and each side is read and written at its own scope
    // level.
    const std::vector<StructLeaf> a = CollectStructLeaves(*first);
    const std::vector<StructLeaf> b = CollectStructLeaves(*second);
    for (size_t i = 0; i < std::min(a.size(), b.size()) && !ErrorPending(); ++i) {
        // Both values are read before either is written, since the first write destroys what the
        // second needs. Swapping an element with itself therefore writes back the same values.
        const InterpValue va = ReadVariableInScope(first->level, a[i].key, a[i].type);
        const InterpValue vb = ReadVariableInScope(second->level, b[i].key, b[i].type);
        SetVariableInScope(first->level, a[i].key, a[i].type, vb);
        SetVariableInScope(second->level, b[i].key, b[i].type, va);
    }
}

// The flags are bits and may be added: 5 sorts downwards with the empty strings last, 3 sorts
// downwards without regard to case.
constexpr int64_t kSortDescending = 1;
constexpr int64_t kSortIgnoringCase = 2;
constexpr int64_t kSortEmptyLast = 4;

// The sort keys, indexed by an element's place before the sort. Both lists get an entry for each
// element, so the same index works in either; `is_string` says which one is compared.
struct SortKeys {
    bool is_string = false;
    int64_t flags = 0;
    std::vector<std::u16string> texts;
    std::vector<double> numbers;

    // The order for the sort. It must answer false both ways for equal keys, which is why each
    // comparison is strict: the stable sort then leaves such elements in their old order.
    bool Before(size_t a, size_t b) const
    {
        const bool descending = flags & kSortDescending;
        // Numbers heed the direction flag alone; the flags about case and empty strings have no
        // effect on them.
        if (!is_string)
            return descending ? numbers[a] > numbers[b] : numbers[a] < numbers[b];
        const std::u16string& sa = texts[a];
        const std::u16string& sb = texts[b];
        // Decided before the direction is looked at, so empty strings go last in a descending sort
        // too: "", "b", "a" with flags 5 becomes "b", "a", "". Two empty strings fall through and
        // compare as equal.
        if (flags & kSortEmptyLast) {
            if (sa.empty() != sb.empty())
                return sb.empty();
        }
        if (flags & kSortIgnoringCase) {
            const std::u16string ua = UpperCaseText(sa);
            const std::u16string ub = UpperCaseText(sb);
            return descending ? ua > ub : ua < ub;
        }
        return descending ? sa > sb : sa < sb;
    }
};

// Whole elements move, every member with them; equal keys keep their order.
void SortStructArray(const StructRef& ref, int64_t flags)
{
    const Variable* member = FindStructArrayMember(ref);
    if (!member)
        return;
    const int64_t count = ref.shape.Count();
    // Fewer than two elements are in order already. The allocation check stands before the vectors
    // below, whose size follows the element count.
    if (count < 2 || !CheckAllocation(count, 64))
        return;
    const int base = g_InterpOptions.base;
    SortKeys keys{.is_string = member->value.IsString(), .flags = flags};
    // Every value is copied out before the first write. The elements are rewritten in place, so a
    // later place may need an element that an earlier one has already overwritten.
    std::vector<std::vector<InterpValue>> snapshot(static_cast<size_t>(count));
    std::vector<std::vector<StructLeaf>> leaves(static_cast<size_t>(count));
    const std::string key_prefix = ref.name + "." + ref.member;
    const ValueType key_type = member->value.type;
    for (int64_t i = 0; i < count; ++i) {
        // The leaves of an element come in the order of its type's members, so position f means
        // the same member in each list. That is what lets values move between elements by
        // position.
        CollectInstanceLeaves(ref.name, IndexSubscript(base + i), ref.type_name, leaves[i]);
        for (const StructLeaf& leaf : leaves[i])
            snapshot[i].push_back(ReadVariableInScope(ref.level, leaf.key, leaf.type));
        // The key is read by its own name, because its position among the leaves is not known
        // here. The text and the number are both stored, and the comparison picks the one that
        // counts.
        const InterpValue key = ReadVariableInScope(ref.level, key_prefix + IndexSubscript(base + i), key_type);
        keys.texts.push_back(key.text);
        keys.numbers.push_back(key.number);
    }
    std::vector<size_t> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    // Sorts places, not elements: afterwards order[k] is the old place of the element that belongs
    // at k. Keys 30, 10, 20 give the order 1, 2, 0, so the first place takes the old second
    // element.
    std::ranges::stable_sort(order, [&keys](size_t a, size_t b) { return keys.Before(a, b); });
    // The keys written belong to place k, the values come from the snapshot of the element that
    // moves there. Reading live variables here would pick up elements already replaced.
    for (int64_t k = 0; k < count && !ErrorPending(); ++k)
        for (size_t f = 0; f < leaves[k].size() && f < snapshot[order[k]].size(); ++f)
            SetVariableInScope(ref.level, leaves[k][f].key, leaves[k][f].type, snapshot[order[k]][f]);
}

// STRUCT SORT array().member [, flags]
void StructSort()
{
    StructRef ref;
    if (ResolveMemberReference(ref) != MemberReference::ArrayMember) {
        if (!ErrorPending())
            SetInterpreterError("Use STRUCT SORT array().member [, flags]");
        return;
    }
    // Without flags the sort runs upwards and heeds case, and empty strings come first, as the
    // plain comparison puts them.
    int64_t flags = 0;
    ScanOptionalCommaInt(flags);
    if (!ErrorPending() && ExpectStatementEnd())
        SortStructArray(ref, flags);
}

// STRUCT EXTRACT structarray().member, destarray() and STRUCT INSERT srcarray(), structarray().member
void StructTransfer(bool is_extract)
{
    const std::string word = is_extract ? "EXTRACT" : "INSERT";
    StructRef ref;
    ArrayRef array;
    // The two forms name their arguments in opposite order, so each scans for itself. Both end
    // with `ref` on the structure side and `array` on the plain side, and the rest is shared.
    if (is_extract) {
        if (ResolveMemberReference(ref) == MemberReference::ArrayMember && AcceptText(","))
            array = ScanArrayArgument();
        else if (!ErrorPending())
            SetInterpreterError("Use STRUCT EXTRACT structarray().member, destarray()");
    } else {
        array = ScanArrayArgument();
        // The order of the tests matters: the comma must be read before the member reference
        // behind it. When the array itself could not be read, the check further down ends the
        // statement.
        if (array && (!AcceptText(",") || ResolveMemberReference(ref) != MemberReference::ArrayMember) &&
            !ErrorPending())
            SetInterpreterError("Use STRUCT INSERT srcarray(), structarray().member");
    }
    if (ErrorPending() || !array || !ExpectStatementEnd())
        return;
    const Variable* member = FindStructArrayMember(ref);
    // The counts must be equal, not merely sufficient, and the types must match because the values
    // are passed on without conversion.
    if (!member || !Require(array.Shape().dims == 1, "STRUCT " + word + " needs a one-dimensional array") ||
        !Require(array.Count() == ref.shape.Count(),
                 "STRUCT " + word + ": both arrays must have the same number of elements") ||
        !Require(array.Type() == member->value.type,
                 "STRUCT " + word + ": the member and the array must be the same type"))
        return;
    const std::string prefix = ref.name + "." + ref.member;
    const ValueType type = member->value.type;
    const int base = g_InterpOptions.base;
    // The plain array is addressed by the running number from 0, the member by its subscript from
    // the OPTION BASE: under base 1, i = 0 pairs the first array element with "(1)". When the loop
    // is told to stop, the elements already moved stay moved.
    for (int64_t i = 0; i < array.Count() && !ErrorPending() && ServiceEventsIfDue(); ++i) {
        const std::string key = prefix + IndexSubscript(base + i);
        if (is_extract)
            array.Set(i, ReadVariableInScope(ref.level, key, type));
        else
            SetVariableInScope(ref.level, key, type, array.ValueAt(i));
    }
}

// Changes the letters A to Z and nothing else, so the bytes of a UTF-8 name beyond ASCII pass
// through whole.
std::string LowerName(std::string_view name)
{
    std::string lower(name);
    std::ranges::transform(lower, lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    return lower;
}

std::string ValueText(const InterpValue& value)
{
    return value.IsString() ? "\"" + common::ToUtf8(value.text) + "\"" : FormatValueNumber(value);
}

// Walks the type and calls itself for nested structures. `name` grows into the variable key and
// `prefix` into the text shown. The subscript stays at the end of the key: for element (2) of A,
// member X inside POS is read as "A.POS.X(2)" and shown as ".pos.x", in the spelling kept in
// `orig`.
void PrintStructMembers(int level, const std::string& name, const std::string& subscript, std::string_view type_key,
                        const std::string& prefix)
{
    const StructTypeEntry* entry = FindStructType(type_key);
    if (!entry)
        return;
    for (const SimTypeMem& member : entry->members) {
        const std::string key = name + "." + member.name;
        // A key has room for one subscript. A member array is walked when none has been handed
        // down; otherwise the subscript from above is used and the member gives a single value.
        const bool each_element = member.shape.dims > 0 && subscript.empty();
        const int64_t count = each_element ? member.shape.Count() : 1;
        if (!member.sub.empty()) {
            // Each element of a nested array gets lines of its own, with its subscript in the
            // prefix, such as ".pts(1).x = 5".
            for (int64_t k = 0; k < count; ++k) {
                const std::string element = each_element ? ElementSubscript(member.shape, k) : subscript;
                PrintStructMembers(level, key, element, member.sub,
                                   prefix + "." + member.orig + (each_element ? element : ""));
            }
            continue;
        }
        std::string line = prefix + "." + member.orig + " = ";
        // The elements of a plain member array share one line, separated by commas.
        for (int64_t k = 0; k < count; ++k) {
            const std::string element = each_element ? ElementSubscript(member.shape, k) : subscript;
            line += (k > 0 ? ", " : "") + ValueText(ReadVariableInScope(level, key + element, member.type));
        }
        PrintToChannel(0, line);
    }
}

// STRUCT PRINT variable
void StructPrint()
{
    const std::optional<StructRef> ref = ResolveStructure("Expected a structure variable");
    if (!ref || !ExpectStatementEnd())
        return;
    // Text still waiting for the console has to come out ahead of the lines printed below.
    FlushPendingConsoleText();
    const int64_t count = ref->whole_array ? ref->shape.Count() : 1;
    for (int64_t k = 0; k < count && ServiceEventsIfDue(); ++k) {
        const std::string subscript = ref->whole_array ? ElementSubscript(ref->shape, k) : ref->subscript;
        // An array element gets a heading such as "a(1):". A single structure has no subscript and
        // goes straight to its members.
        if (!subscript.empty())
            PrintToChannel(0, LowerName(ref->name) + subscript + ":");
        PrintStructMembers(ref->level, ref->name, subscript, ref->type_name, "");
    }
}

// The binary record of one structure, as both engines write it: the memory layout of its TYPE, byte by byte.
class StructRecord {
public:
    StructRecord(int level, bool is_save) : level_(level), is_save_(is_save) {}

    // Open to change because a load puts the record's bytes here before its walk. The read
    // position is still 0 then, so the walk starts at the first byte.
    std::string& Bytes() { return bytes_; }

    // One walk serves saving and loading, so both place each member at the same offset. A string
    // of length 10 followed by an integer takes 11 bytes, 5 of padding and 8 for the number: 24 in
    // all.
    void Transfer(const std::string& name, const std::string& subscript, std::string_view type_key)
    {
        const StructTypeEntry* entry = FindStructType(type_key);
        if (!entry)
            return;
        // Padding is measured from the start of this structure, not of the whole buffer, so an
        // instance has the same layout wherever it falls among the records.
        const size_t start = at_;
        for (const SimTypeMem& member : entry->members) {
            const std::string key = name + "." + member.name;
            const bool each_element = member.shape.dims > 0 && subscript.empty();
            // Slots are the room in the layout, elements the values that exist. The two can
            // differ, and the walk must cover all slots for the next member to land at its offset.
            const int64_t slots = each_element ? MemberSlotCount(member) : 1;
            const int64_t elements = each_element ? member.shape.Count() : 1;
            for (int64_t k = 0; k < slots && !ErrorPending(); ++k) {
                // Numbers and nested structures start at a multiple of 8. Strings are packed right
                // behind what precedes them.
                if (!member.sub.empty() || member.type != ValueType::String)
                    PadFrom(start);
                if (k >= elements) {
                    Skip(SlotBytes(member));
                    continue;
                }
                const std::string element = each_element ? ElementSubscript(member.shape, k) : subscript;
                if (!member.sub.empty())
                    Transfer(key, element, member.sub);
                else if (member.type == ValueType::String)
                    TransferString(key + element, member.slen);
                else
                    TransferNumber(key + element, member.type);
            }
        }
        // Rounds up the end, so the next structure in an array starts aligned: a number and a
        // string of length 3 fill 12 bytes and are padded to 16. Types with another alignment get
        // no padding here.
        if (StructAlignment(type_key) == 8)
            PadFrom(start);
    }

private:
    // On loading this steps over the padding instead of writing it. At a multiple of 8 nothing
    // happens.
    void PadFrom(size_t start)
    {
        while ((at_ - start) % 8 != 0)
            Byte(0);
    }

    void Skip(int64_t bytes)
    {
        for (int64_t i = 0; i < bytes; ++i)
            Byte(0);
    }

    // Under OPTION BASE 1 a member array's elements fill its slots from the first, and the last slot is room that
    // the board keeps unused.
    static int64_t SlotBytes(const SimTypeMem& member)
    {
        if (!member.sub.empty())
            return LayoutStructMemory(member.sub);
        // A string slot is one length byte and then the full declared length, however short the
        // text in it.
        return member.type == ValueType::String ? member.slen + 1 : 8;
    }

    // Writes the byte, or reads one.
    uint8_t Byte(uint8_t value)
    {
        if (is_save_) {
            bytes_.push_back(static_cast<char>(value));
            ++at_;
            return value;
        }
        // Past the end a load reads zeros, yet the position still moves on, because the padding is
        // worked out from it.
        return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : (++at_, 0);
    }

    void TransferNumber(const std::string& key, ValueType type)
    {
        // On loading there is no value to fetch: the bits come from an empty one and Byte ignores
        // them.
        const InterpValue value = is_save_ ? ReadVariableInScope(level_, key, type) : InterpValue();
        const uint64_t bits = type == ValueType::Integer ? static_cast<uint64_t>(ValueToInteger(value))
                                                         : std::bit_cast<uint64_t>(value.number);
        uint64_t read = 0;
        // The lowest byte goes first, whatever the byte order of the host: the integer 258 is
        // stored as 2, 1 and six zeros. Floats travel as their exact bit pattern, so no rounding
        // takes place.
        for (int i = 0; i < 8; ++i)
            read |= uint64_t{Byte(static_cast<uint8_t>(bits >> (8 * i)))} << (8 * i);
        if (!is_save_)
            SetVariableInScope(level_, key, type,
                               type == ValueType::Integer ? IntegerValue(static_cast<int64_t>(read))
                                                          : FloatValue(std::bit_cast<double>(read)));
    }

    // The length comes first, then the characters, then zeros up to the declared length: "AB" in a
    // string of length 4 is 2, 65, 66, 0, 0. Each character is stored as its low byte.
    void TransferString(const std::string& key, int length)
    {
        std::u16string text = is_save_ ? ReadVariableInScope(level_, key, ValueType::String).text : u"";
        if (text.size() > static_cast<size_t>(length))
            text.resize(static_cast<size_t>(length));
        const size_t kept = Byte(static_cast<uint8_t>(text.size()));
        std::u16string read;
        // All `length` bytes are passed over even when the text is shorter, which keeps the next
        // member at its offset. On loading, a length byte larger than the declared length yields
        // at most `length` characters.
        for (int i = 0; i < length; ++i) {
            const uint8_t byte = Byte(i < std::ssize(text) ? static_cast<uint8_t>(text[i]) : 0);
            if (static_cast<size_t>(i) < kept)
                read += static_cast<char16_t>(byte);
        }
        if (!is_save_)
            SetVariableInScope(level_, key, ValueType::String, StringValue(read));
    }

    int level_;
    bool is_save_;
    std::string bytes_;
    size_t at_ = 0;
};

// STRUCT SAVE #n, variable and STRUCT LOAD #n, variable
void StructFile(bool is_save)
{
    const std::string word = is_save ? "SAVE" : "LOAD";
    const int number = ParseOpenFileNumber();
    if (number == 0) {
        if (!ErrorPending())
            SetInterpreterError("Expected #filenumber");
        return;
    }
    OpenChannel& channel = g_OpenFiles[number];
    const std::string file = std::to_string(number);
    if (!Require(channel.kind == ChannelKind::File, "Not a disk file") ||
        !Require(!is_save || channel.mode != FileMode::Input, "File #" + file + " is open for INPUT") ||
        !ExpectText(",", "Use STRUCT " + word + " #n, variable"))
        return;
    const std::optional<StructRef> ref =
        ResolveStructure("Cannot save/load a structure member: use the whole structure");
    if (!ref || !ExpectStatementEnd())
        return;
    // The size of the buffer is checked before any of it is built: 10 elements of 24 bytes ask for
    // 240.
    const int64_t count = ref->whole_array ? ref->shape.Count() : 1;
    const int64_t size = LayoutStructMemory(ref->type_name);
    if (!CheckAllocation(count * size, 1))
        return;
    // Adds the instances one behind the other to a single buffer. The save uses it once, the load
    // twice: to write out the present values and then to read the mixture back.
    const auto transfer_all = [&](StructRecord& record) {
        for (int64_t k = 0; k < count && !ErrorPending() && ServiceEventsIfDue(); ++k)
            record.Transfer(ref->name, ref->whole_array ? ElementSubscript(ref->shape, k) : ref->subscript,
                            ref->type_name);
    };
    StructRecord record(ref->level, is_save);
    if (!is_save) {
        // A file that ends inside the records loads what it holds over the present values, byte by byte, as the
        // board does, and then says so: the rest is not filled with zeros.
        StructRecord present(ref->level, true);
        transfer_all(present);
        record.Bytes() = present.Bytes();
        const size_t wanted = record.Bytes().size();
        // A failed read counts as 0 bytes, so it ends in the same message as a file that is too
        // short.
        const size_t read = channel.file.ReadAt(channel.position, record.Bytes().data(), wanted).value_or(0);
        // The position moves by what was really read. With 24 bytes wanted and 10 left, it moves
        // by 10, the variables are set, and then the error is raised.
        channel.position += read;
        transfer_all(record);
        RaiseUnless(read == wanted, "Not enough data in the file");
        return;
    }
    // The whole record is built before the file is touched, so an error while the variables are
    // read writes nothing.
    transfer_all(record);
    if (ErrorPending())
        return;
    const std::string& bytes = record.Bytes();
    const size_t written = channel.file.WriteAt(channel.position, bytes.data(), bytes.size());
    channel.position += written;
    RaiseUnless(written == bytes.size(), "Cannot write to file #" + file);
}

// STRUCT(FIND array().member, value [, start [, size]])
void StructFind(InterpValue& result)
{
    StructRef ref;
    if (ResolveMemberReference(ref) != MemberReference::ArrayMember) {
        if (!ErrorPending())
            SetInterpreterError("Expected a structure array, e.g. STRUCT(FIND a().member, value)");
        return;
    }
    const Variable* member = FindStructArrayMember(ref);
    if (!member || !ExpectText(",", "Use STRUCT(FIND array().member, value)"))
        return;
    const bool is_string = member->value.IsString();
    const InterpValue value = EvalExpression();
    int64_t start = g_InterpOptions.base;
    // Naming a size variable is what turns the search into a regex search; without one the values
    // are compared for equality.
    VariableRef size;
    if (!ErrorPending() && AcceptText(",")) {
        // The start may be left empty to reach the size, as in STRUCT(FIND a().n, "x", , size),
        // and then stays at the OPTION BASE.
        if (PeekChar() != ',')
            start = EvalInteger();
        if (!ErrorPending() && AcceptText(",")) {
            size = ScanVariableForWrite();
            if (size && !Require(!size.IsString(), "Size variable must be numeric"))
                return;
        }
    }
    if (ErrorPending() || !ExpectText(")", "Expected )"))
        return;
    if (size) {
        if (!Require(is_string, "Regex search only works with string members") ||
            !Require(value.IsString(), "Regex pattern must be a string"))
            return;
    } else if (!Require(!is_string || value.IsString(), "Type mismatch: expected string value") ||
               !Require(is_string || !value.IsString(), "Type mismatch: expected numeric value")) {
        return;
    }
    const int base = g_InterpOptions.base;
    const std::string prefix = ref.name + "." + ref.member;
    // The answer is a subscript, so under base 1 a match in the first element gives 1. -1 means no
    // match, which stays distinct from subscript 0 under base 0.
    int64_t found = -1;
    int64_t length = 0;
    // A start below the base is raised to it, and one past the end leaves the loop unentered.
    // Under base 1 with three elements, a start of 0 looks at 1 to 3.
    for (int64_t i = std::max<int64_t>(start, base);
         i < base + ref.shape.Count() && found < 0 && !ErrorPending() && ServiceEventsIfDue(); ++i) {
        const InterpValue element = ReadVariableInScope(ref.level, prefix + IndexSubscript(i), member->value.type);
        if (size) {
            const PatternMatch match = RegexSearch(element.text, value.text, 1, PatternDialect::Pcre);
            // Positions in the text count from 1, so 0 stands for no match.
            if (match.position > 0) {
                found = i;
                length = match.length;
            }
        } else if (is_string ? element.text == value.text : element.number == value.number) {
            found = i;
        }
    }
    if (ErrorPending())
        return;
    // Set without a match too, to 0, so the program does not see a length from an earlier search.
    if (size)
        AssignVariable(size, FloatValue(static_cast<double>(length)));
    SetValueFloat(result, static_cast<double>(found));
}

// An empty result means that an error is pending, so the callers return without a message of their
// own.
std::optional<std::string> ScanTypeName()
{
    std::string type = ScanNameArgument();
    if (ErrorPending() || !Require(IsStructureType(type), "Structure type not found"))
        return {};
    return type;
}

// STRUCT(SIZEOF type), STRUCT(OFFSET type, member) and STRUCT(TYPE type, member)
void StructLayoutQuery(InterpValue& result, const std::string& word)
{
    const std::optional<std::string> type = ScanTypeName();
    if (!type)
        return;
    if (word == "SIZEOF") {
        if (ExpectText(")", "Expected )"))
            SetValueFloat(result, static_cast<double>(LayoutStructMemory(*type)));
        return;
    }
    if (!ExpectText(",", "Use STRUCT(" + word + " type$, member$)"))
        return;
    const std::string member = ScanNameArgument();
    // -1 cannot be a real offset. If it is still there after the layout walk, the type has no
    // member of that name.
    int64_t offset = -1;
    int kind = 0;
    // Called for the two values it fills in; the size it returns is of no use here.
    LayoutStructMemory(*type, member, &offset, &kind);
    if (ErrorPending() || !Require(offset >= 0, "Unknown structure member " + member) || !ExpectText(")", "Expected )"))
        return;
    SetValueFloat(result, static_cast<double>(word == "OFFSET" ? offset : kind));
}

} // namespace

void StmtStruct()
{
    // A row holds a plain function without arguments. The lambdas supply the flag for the pairs
    // that share one function.
    static constexpr Subcommand kForms[] = {
        {"COPY", StructCopy},
        {"CLEAR", StructClear},
        {"SWAP", StructSwap},
        {"SORT", StructSort},
        {"EXTRACT", [] { StructTransfer(true); }},
        {"INSERT", [] { StructTransfer(false); }},
        {"PRINT", StructPrint},
        {"SAVE", [] { StructFile(true); }},
        {"LOAD", [] { StructFile(false); }},
    };
    DispatchSubcommand(kForms, "STRUCT supports COPY, CLEAR, SWAP, SORT, EXTRACT, INSERT, PRINT, SAVE and LOAD");
}

// Reads the opening bracket and the word; the function for each form reads the rest, with the
// closing bracket.
void FnStruct(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const std::string word = ScanName();
    if (word == "FIND")
        StructFind(result);
    else if (word == "SIZEOF" || word == "OFFSET" || word == "TYPE")
        StructLayoutQuery(result, word);
    else
        SetInterpreterError("STRUCT( ) supports FIND, SIZEOF, OFFSET and TYPE");
}

} // namespace host
