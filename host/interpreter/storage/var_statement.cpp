// VAR SAVE, VAR RESTORE and VAR CLEAR, and the store of saved variables that they share.
#include "common/text/encoding.h"
#include "common/text/split.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/storage/drive_paths.h"
#include "host/interpreter/storage/saved_variables.h"

#include <bit>
#include <charconv>

namespace host {
namespace {

// The limit applies to the estimate that WriteSavedVariables adds up, not to the length of the
// text it writes.
constexpr size_t kStoreLimit = 16384;
constexpr size_t kEstimatedLineCost = 8;
constexpr size_t kHexPerUnit = 4;
// Fields of a record without the exact integer: kind, integer flag, dimension count, d1, d2, the
// number's bits and the text. An eighth field, when there is one, holds the integer itself.
constexpr size_t kOldFields = 7;

struct Record {
    bool is_string = false;
    bool is_integer = false;
    ArrayShape shape;
    double number = 0;
    // Set just when the record has an eighth field; without it FillValue rounds the number
    // instead.
    std::optional<int64_t> integer;
    std::u16string text;
};

// from_chars stops quietly at the first character that does not fit, so the end is compared as
// well: "12x", an empty field and a value too large for Number all fail.
template <class Number>
bool ParseNumber(std::string_view text, Number& number, int base = 10)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    return error == std::errc() && end == text.data() + text.size();
}

std::optional<std::u16string> DecodeTextHex(std::string_view hex)
{
    // Every UTF-16 unit takes four digits, so "00410042" becomes "AB", and an incomplete group
    // rejects the whole text. Empty input gives empty text.
    if (hex.size() % kHexPerUnit != 0)
        return std::nullopt;
    std::u16string text;
    for (size_t at = 0; at < hex.size(); at += kHexPerUnit) {
        uint16_t unit = 0;
        if (!ParseNumber(hex.substr(at, kHexPerUnit), unit, 16))
            return std::nullopt;
        text += static_cast<char16_t>(unit);
    }
    return text;
}

// Nothing for a record whose fields make no sense.
std::optional<Record> ParseRecord(std::string_view line)
{
    const std::vector<std::string> fields = common::Split(line, '\t');
    if (fields.size() != kOldFields && fields.size() != kOldFields + 1)
        return std::nullopt;
    Record record;
    int kind = 0, is_integer = 0, dims = 0;
    uint64_t bits = 0;
    if (!ParseNumber(fields[0], kind) || !ParseNumber(fields[1], is_integer) || !ParseNumber(fields[2], dims) ||
        !ParseNumber(fields[3], record.shape.d1) || !ParseNumber(fields[4], record.shape.d2) ||
        !ParseNumber(fields[5], bits, 16) || kind < 0 || kind > 1 || is_integer < 0 || is_integer > 1 || dims < 0 ||
        dims > 2)
        return std::nullopt;
    record.is_string = kind == 1;
    record.is_integer = is_integer == 1;
    record.shape.dims = dims;
    // The number is stored as the bits of its double, so it comes back exactly, with no decimal
    // rounding: 3FF8000000000000 is 1.5.
    record.number = std::bit_cast<double>(bits);
    std::optional<std::u16string> text = DecodeTextHex(fields[6]);
    if (!text)
        return std::nullopt;
    record.text = std::move(*text);
    // A double holds every whole number exactly only up to 2^53, so an integer such as
    // 9007199254740993 needs this decimal field to survive.
    if (fields.size() > kOldFields) {
        int64_t exact = 0;
        if (!ParseNumber(fields[kOldFields], exact))
            return std::nullopt;
        record.integer = exact;
    }
    return record;
}

ValueType TypeOf(const Record& record)
{
    return record.is_string ? ValueType::String : record.is_integer ? ValueType::Integer : ValueType::Float;
}

void FillValue(SimVar& value, const Record& record)
{
    // The type goes in first, since the branches below ask the value itself which member to fill.
    value.type = TypeOf(record);
    if (value.IsString())
        value.text = record.text;
    else if (value.IsInteger())
        value.integer = record.integer.value_or(RoundHalfAway(record.number));
    else
        value.number = record.number;
}

// A key "A(3)" or "A(1,2)": the array's key "A()" and the index, when the text is that.
std::optional<std::pair<std::string, ArrayIndex>> ElementOf(const std::string& key)
{
    const size_t open = key.find('(');
    // "A()" is refused here because it names the whole array, which RestoreEntry handles
    // separately.
    if (open == std::string::npos || open == 0 || !key.ends_with(')') || key.ends_with("()"))
        return std::nullopt;
    // For "A(1,2)" the bracket is at 1, the text between the brackets is "1,2", and the result is
    // "A()" with the index 1 and 2. A single number leaves the second index at its default.
    const std::vector<std::string> numbers = common::Split(key.substr(open + 1, key.size() - open - 2), ',');
    ArrayIndex index;
    if (numbers.size() > 2 || !ParseNumber(numbers[0], index.first) ||
        (numbers.size() == 2 && !ParseNumber(numbers[1], index.second)))
        return std::nullopt;
    return std::pair{key.substr(0, open) + "()", index};
}

// The shape comes from the saved text, so it is checked before an array is made with it. One
// dimension requires d2 to be 0; with two, either bound may be 0 but not negative.
bool IsPlausibleShape(const Record& record)
{
    const ArrayShape& shape = record.shape;
    return shape.dims >= 1 && shape.d1 >= 0 && (shape.dims == 1 ? shape.d2 == 0 : shape.d2 >= 0) &&
           shape.IsAddressable();
}

// Into the main program's variables, also inside a SUB. A constant keeps its value.
void RestoreEntry(const std::string& key, const Record& record)
{
    // An element goes only into an array that exists, has that slot and has the same type;
    // otherwise it is dropped. The "A()" entry therefore has to be applied before "A(0)", which
    // holds in key order because ')' sorts before the digits.
    if (const auto element = ElementOf(key)) {
        Variable* array = FindVariableInScope(0, element->first);
        if (array && array->array.HasSlot(element->second) && array->value.type == TypeOf(record))
            FillValue(array->array.Touch(element->second), record);
        return;
    }
    const bool is_array = key.ends_with("()");
    // A scalar's key may contain no bracket and an array's key only its final "()". Keys such as
    // "A(x)" or "S{}", which ElementOf turned down, end here instead of becoming variables.
    const size_t bracket = key.find_first_of("({");
    if (key.empty() || bracket != (is_array ? key.size() - 2 : std::string::npos) ||
        (is_array && !IsPlausibleShape(record)))
        return;
    Variable* variable = FindVariableInScope(0, key);
    if (variable && variable->value.is_const)
        return;
    if (!variable)
        variable = &AddVariable(0, InternKey(key), TypeOf(record));
    variable->predeclared = false;
    variable->array = {};
    if (is_array) {
        // Later element entries compare their type with this one, so it has to be set although the
        // array's own value carries no data.
        variable->value = {.type = TypeOf(record)};
        variable->array = SimArray(TypeOf(record), record.shape);
    } else {
        FillValue(variable->value, record);
    }
}

void StoreVariable(SavedStore& store, const std::string& key, const SimVar& value, const ArrayShape& shape = {})
{
    store[key] = FormatVariableForSave(value, shape);
}

// One name of VAR SAVE: a scalar, or a whole array written name().
bool SaveName(SavedStore& store)
{
    const std::string name = ScanName();
    if (!Require(!name.empty(), "VAR SAVE: variable name expected"))
        return false;
    const bool is_array = AcceptText("(");
    if (is_array && !ExpectText(")", "VAR SAVE takes whole arrays, e.g. dat()"))
        return false;
    // Looked up before the plain name, so that a structure gets this explanation and not the
    // message that it is undeclared.
    if (!Require(FindVariableScope(name + "{}") < 0,
                 "VAR SAVE can't keep structure " + name +
                     ": the Zedu's VAR SAVE stores a structure wrongly and VAR RESTORE can't read it back. "
                     "Use STRUCT SAVE #n, " +
                     name + " to a file instead"))
        return false;
    if (!is_array) {
        const Variable* variable = FindVariable(name);
        if (!Require(variable != nullptr, name + " is not declared"))
            return false;
        StoreVariable(store, name, variable->value);
        return true;
    }
    const Variable* array = FindVariable(name + "()");
    if (!Require(array != nullptr, "Array " + name + " is not declared"))
        return false;
    // Elements saved earlier under another shape would otherwise stay behind. The bracket in the
    // prefix protects other names: "A(" matches "A(3)" but neither "A" nor "AB(3)".
    std::erase_if(store, [&](const auto& entry) { return entry.first.starts_with(name + "("); });
    StoreVariable(store, name + "()", array->value, array->Shape());
    // The elements are stored without a shape, so each reads as a scalar record, and integer ones
    // get their exact eighth field.
    array->array.ForEachElement([&](ArrayIndex index, const SimVar& element) {
        StoreVariable(store, name + array->Shape().Subscript(index), element);
    });
    return true;
}

void Save()
{
    // Names are added to what was saved before, so VAR SAVE B keeps an earlier A. All changes stay
    // in this copy until every name and the end of the statement have been accepted; one bad name
    // leaves the file as it was.
    SavedStore store = LoadSavedVars();
    do {
        if (!SaveName(store))
            return;
    } while (AcceptText(","));
    if (ExpectStatementEnd())
        WriteSavedVariables(store);
}

void Restore()
{
    if (!ExpectStatementEnd())
        return;
    for (const auto& [key, line] : LoadSavedVars()) {
        // A record that cannot be parsed is skipped, and the others are still restored.
        if (const std::optional<Record> record = ParseRecord(line))
            RestoreEntry(key, *record);
    }
}

void Clear()
{
    if (ExpectStatementEnd())
        DeleteSavedVars();
}

std::string Hex(uint64_t value)
{
    // A 64-bit value needs at most 16 hex digits. There is no padding, so zero gives "0" and
    // callers that need a fixed width add it themselves.
    char digits[17];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    return common::UpperCase(std::string_view(digits, end - digits));
}

} // namespace

std::string EncodeTextHex(std::u16string_view text)
{
    std::string hex;
    for (const char16_t unit : text) {
        const std::string digits = Hex(unit);
        // DecodeTextHex cuts the text into groups of four, so short units are padded: "A" is 41
        // and becomes "0041".
        hex += std::string(kHexPerUnit - digits.size(), '0') + digits;
    }
    return hex;
}

// The field order must match ParseRecord. The integer 5 gives kind 0, integer flag 1, three zeros
// for the shape, 4014000000000000, an empty text and a final 5.
std::string FormatVariableForSave(const SimVar& value, const ArrayShape& shape)
{
    const double number = value.IsString() ? 0 : value.AsNumber();
    std::string record = std::to_string(value.IsString() ? 1 : 0) + '\t' + (value.IsInteger() ? "1" : "0") + '\t' +
                         std::to_string(shape.dims) + '\t' + std::to_string(shape.d1) + '\t' +
                         std::to_string(shape.d2) + '\t' + Hex(std::bit_cast<uint64_t>(number)) + '\t' +
                         (value.IsString() ? EncodeTextHex(value.text) : "");
    // An array's own record describes just its type and shape, so it gets no exact integer.
    if (value.IsInteger() && shape.dims == 0)
        record += '\t' + std::to_string(value.integer);
    return record;
}

SavedStore LoadSavedVars()
{
    SavedStore store;
    const std::optional<std::string> text = ReadTextFile(GetSavedVarsPath());
    // A file that cannot be read counts as an empty store. Each line is cut at its first tab,
    // lines without a key are ignored, and the last of several lines with one key wins.
    for (const std::string& line : common::SplitLines(text.value_or(""))) {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos && tab > 0)
            store[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return store;
}

bool WriteSavedVariables(const SavedStore& store)
{
    size_t estimate = 0;
    std::string text;
    for (const auto& [key, record] : store) {
        const std::vector<std::string> fields = common::Split(record, '\t');
        // Text counts by its characters, not its hex digits: "A$" with ten characters costs 2 + 10
        // + 8 = 20. Loaded records have not been parsed yet, so the field count is checked before
        // the text field is read.
        estimate +=
            key.size() + (fields.size() >= kOldFields ? fields[6].size() / kHexPerUnit : 0) + kEstimatedLineCost;
        text += key + '\t' + record + '\n';
    }
    // Tested before the file is touched, so a store that is too large leaves the earlier file in
    // place. Exactly 16384 still passes.
    if (!Require(estimate <= kStoreLimit, "VAR SAVE: the saved variables would need more than 16KB"))
        return false;
    const std::string path = GetSavedVarsPath();
    return Require(WriteTextFile(path, text), "VAR SAVE: can't write " + path);
}

// VAR SAVE name [, name ...] | VAR RESTORE | VAR CLEAR
void StmtVar()
{
    static constexpr Subcommand kForms[] = {{"SAVE", Save}, {"RESTORE", Restore}, {"CLEAR", Clear}};
    DispatchSubcommand(kForms, "Use VAR SAVE var [, var ...], VAR RESTORE or VAR CLEAR");
}

} // namespace host
