/*
 * Looks up variables by their written names and turns what it finds into text and number for
 * display. A name is tried as a scalar first, then split at its bracket into an array and an
 * element's index. A whole array is watched through the element it last used, whose key is built
 * here and read back like any written one. A name that cannot be found gives an empty result, not
 * an error.
 */
#include "host/interpreter/core/variables/named_values.h"

#include "common/text/encoding.h"
#include "host/interpreter/core/formatting.h"

#include <charconv>

namespace host {
namespace {

// "3" or "2,3", as the key of an element holds it. Nothing for what is not two integers at most.
std::optional<ArrayIndex> ParseIndex(std::string_view text)
{
    ArrayIndex index;
    const size_t comma = text.find(',');
    // Without a comma, `comma` is npos and this takes the whole text; index.second then keeps its
    // default.
    const std::string_view first = text.substr(0, comma);
    const auto read = [](std::string_view digits, int64_t& value) {
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // All the digits must be used up. "2, 3" fails at the space, and "2,3,4" fails because its
        // second part is "3,4".
        return error == std::errc() && end == digits.data() + digits.size() && !digits.empty();
    };
    if (!read(first, index.first))
        return std::nullopt;
    if (comma != std::string_view::npos && !read(text.substr(comma + 1), index.second))
        return std::nullopt;
    return index;
}

HostValue ToHostValue(const SimVar& value)
{
    // The number of a string is given as 0, so is_string has to be looked at first.
    if (value.IsString())
        return {common::ToUtf8(value.text), 0, true};
    return {FormatValueRecordText(value), value.AsNumber(), false};
}

} // namespace

Variable* FindVisibleVariable(std::string_view key, int* level)
{
    // The innermost level comes first, so a local variable hides a global of the same name.
    // `level` is written only when something is found.
    for (int scope = g_ScopeLevel; scope >= 0; --scope) {
        if (Variable* variable = FindVariableInScope(scope, key)) {
            if (level)
                *level = scope;
            return variable;
        }
    }
    return nullptr;
}

HostValue ReadHostElement(const Variable& array, std::string_view element_key)
{
    const size_t open = element_key.find('(');
    // For "A(2,3)" the bracket is at 1 and the size is 6, so 6 - 1 - 2 = 3 characters are taken:
    // "2,3".
    const std::optional<ArrayIndex> index =
        open == std::string_view::npos || !element_key.ends_with(')')
            ? std::nullopt
            : ParseIndex(element_key.substr(open + 1, element_key.size() - open - 2));
    // A subscript that cannot be read or lies outside the bounds ends like an element never
    // written, with the default value below.
    const SimVar* element = index && array.Shape().Contains(*index) ? array.array.Find(*index) : nullptr;
    if (element && element->exists)
        return ToHostValue(*element);
    return array.value.IsString() ? HostValue{"", 0, true} : HostValue{"0", 0, false};
}

std::optional<HostValue> ReadHostValue(std::string_view name)
{
    // An array found under its own key "A()" is passed over here and refused by the "()" test
    // below, as it has no single value.
    if (const Variable* variable = FindVisibleVariable(name); variable && !variable->IsArray())
        return ToHostValue(variable->value);

    const size_t open = name.find('(');
    if (open == 0 || open == std::string_view::npos || name.ends_with("()"))
        return std::nullopt;
    // "A%(3)" is cut to "A%" and looked up as "A%()", the key of the whole array.
    const Variable* array = FindVisibleVariable(std::string(name.substr(0, open)) + "()");
    if (!array)
        return std::nullopt;
    return ReadHostElement(*array, name);
}

std::string DescribeArrayShape(const ArrayShape& shape)
{
    std::string text = "array (" + std::to_string(shape.d1);
    if (shape.dims == 2)
        text += ", " + std::to_string(shape.d2);
    return text + ")";
}

std::string FormatValueRecordText(const SimVar& value)
{
    return value.IsInteger() ? std::to_string(value.integer) : FormatNumber(value.number);
}

std::string LastUsedElementKey(const Variable& array)
{
    if (!array.last_used)
        return {};
    const std::string array_key = array.Key();
    // The closing bracket is dropped so the index can go in: "A()" becomes "A(", then "A(2",
    // "A(2,3" and at last "A(2,3)".
    std::string key = array_key.substr(0, array_key.size() - 1);
    key += std::to_string(array.last_used->first);
    if (array.Shape().dims == 2)
        key += "," + std::to_string(array.last_used->second);
    return key + ")";
}

std::optional<WatchedReading> ReadWatchedName(std::string_view name)
{
    if (name.ends_with("()")) {
        const Variable* array = FindVisibleVariable(name);
        // Tested before the key is built, since LastUsedElementKey would give an empty one and the
        // read would then show a default value as if an element had been used.
        if (!array || !array->last_used)
            return std::nullopt;
        WatchedReading reading;
        reading.element = LastUsedElementKey(*array);
        reading.value = ReadHostElement(*array, reading.element);
        return reading;
    }
    const std::optional<HostValue> value = ReadHostValue(name);
    if (!value)
        return std::nullopt;
    // The element stays empty here, because the name itself already says what was read.
    return WatchedReading{*value, {}};
}

} // namespace host
