/*
 * Keeps a long string in the first element of an integer array, with the text and its length side
 * by side in one record. A caller first gets a checked array reference from the scan, then reads
 * or stores through it. Both directions work out the room from the array's current shape.
 */
#include "host/interpreter/core/variables/long_strings.h"

#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/memory_budget.h"

namespace host {

ArrayRef CheckLongStringArray()
{
    const ArrayRef array = ScanArrayArgument();
    if (!array)
        return {};
    if (!Require(array.IsInteger() && array.Shape().dims == 1,
                 "A long string must be a one dimensional integer array, e.g. DIM s%(32)"))
        return {};
    return array;
}

int64_t LongStringCapacity(const ArrayRef& array)
{
    // DIM s%(32) with OPTION BASE 0 gives 32 x 8 = 256 characters. An erased array has the bound
    // -1, which the maximum turns into no room.
    return std::max<int64_t>(array.Shape().d1 - g_InterpOptions.base, 0) * 8;
}

std::u16string GetLongStringText(const ArrayRef& array)
{
    if (!array)
        return {};
    const SimVar& element = array.At(0);
    const int64_t length = std::min(element.AsInteger(), LongStringCapacity(array));
    if (length <= 0)
        return {};
    std::u16string text = element.text.substr(0, static_cast<size_t>(length));
    // The length counts, not the text: an integer of 5 beside "abc" gives "abc" and two zero
    // units.
    text.resize(static_cast<size_t>(length), u'\0');
    return text;
}

void StoreLongString(const ArrayRef& array, std::u16string_view text)
{
    if (!array || ErrorPending())
        return;
    const int64_t capacity = LongStringCapacity(array);
    if (!Require(static_cast<int64_t>(text.size()) <= capacity, "Long string too long for " + array.Name() +
                                                                    "() (room for " + std::to_string(capacity) +
                                                                    " characters)"))
        return;
    // Charged before the element is touched, so a refusal leaves the old string whole.
    if (!ChargeRunMemory(text.size() * sizeof(char16_t)))
        return;
    if (SimVar* element = array.Touch(0)) {
        // Length and text must change together, as reading cuts or pads the text to this integer.
        element->integer = static_cast<int64_t>(text.size());
        element->text.assign(text);
    }
}

} // namespace host
