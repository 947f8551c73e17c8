/*
 * Lets a drawing statement take plain numbers or whole numeric arrays through the same calls. The
 * first argument alone decides the form when ShapeArguments is built. From then on each argument
 * comes back as a Series, indexed by shape whether it holds one number or many. In the array form
 * each array that is read can lower the shared count, so a caller loops over count() only once its
 * last argument has been read.
 */
#include "firmware/graphics/statements/shape_arguments.h"

#include "common/text/ascii.h"
#include "firmware/graphics/shapes/stepping.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/symbols.h"

namespace fw {
namespace {

// Null unless the name is that of a numeric array.
VarSlot* FindArraySlot(Text text)
{
    const std::string_view name = NameAt(text);
    char upper[kSlotNameSize];
    // The copy below has room for kSlotNameSize characters and no terminator, so the lookup gets
    // the length with it. A longer name cannot be in the table.
    if (name.size() > sizeof upper)
        return nullptr;
    std::ranges::transform(name, upper, [](char c) { return common::ToUpper(c); });
    const int index = FindSlotByName({upper, name.size()});
    if (index < 0 || !g_slotrec[index]->IsArray() || !(g_slotrec[index]->type & kTypeNumber))
        return nullptr;
    return g_slotrec[index];
}

NumberArray ArrayIn(VarSlot& slot)
{
    NumberArray array;
    array.bytes = static_cast<uint8_t*>(slot.Data());
    array.stride = slot.ElementSize();
    array.rank = slot.Rank();
    array.count = slot.Extent(0);
    array.is_integer = slot.ValueType() == kTypeInteger;
    // Series takes null bytes to mean a single number, so an array without storage must not get
    // through.
    if (!array.bytes)
        StandardError(Err::InvalidVariable);
    return array;
}

} // namespace

std::optional<NumberArray> getargaddress(Text argument)
{
    if (!StartsName(*argument))
        return std::nullopt;
    if (CheckEmpty(argument)) {
        // Empty brackets may also be a call without arguments. A function of that name wins, and
        // its result is then read as a number.
        if (FindSubFun(argument, true) >= 0)
            return std::nullopt;
        NumberArray array = parsenumberarray(argument, {.members = true});
        array.count = array.Extent(0);
        return array;
    }
    const Text end = SkipName(argument);
    // Only a bare name, with an optional % or ! suffix, can be an array. In a%+1 the + remains
    // after the suffix, so the text is left to be read as an expression.
    if (!AtStatementEnd(SkipSpaces(end + (*end == '%' || *end == '!'))))
        return std::nullopt;
    VarSlot* slot = FindArraySlot(argument);
    return slot ? std::optional(ArrayIn(*slot)) : std::nullopt;
}

int Series::operator[](int shape) const
{
    return array_.is_integer ? static_cast<int>(array_.integers()[shape]) : TruncateToInt(Real(shape));
}

void CheckElements(const Series& series, int count, Limits limits)
{
    // Elements are compared as the integers they will be drawn with, so a float of -0.5 counts as
    // 0. The message is given the value, the low and the high limit, in this order.
    for (int i = 0; i < count; ++i) {
        if (series[i] < limits.low || series[i] > limits.high)
            error(limits.message, series[i], limits.low, limits.high);
    }
}

// The base class has to split the text first, since the form is found by looking at argument 0.
// The count starts at INT32_MAX in the array form so that the first array read replaces it.
ShapeArguments::ShapeArguments(Text text, int minimum, int maximum)
    : Arguments(text, minimum, maximum), is_array_form_(getargaddress((*this)[0]).has_value()),
      count_(is_array_form_ ? INT32_MAX : 1)
{
}

std::optional<Series> ShapeArguments::ArrayAt(int n)
{
    const std::optional<NumberArray> array = is_array_form_ ? getargaddress((*this)[n]) : std::nullopt;
    if (!array)
        return std::nullopt;
    count_ = std::min(count_, array->count);
    return *array;
}

// The forms do not mix for coordinates: once the first is an array, a plain number here is an
// error.
Series ShapeArguments::Coordinate(int n)
{
    if (!is_array_form_)
        return static_cast<int>(Int(n));
    const std::optional<Series> array = ArrayAt(n);
    if (!array)
        StandardError(Err::InvalidVariable);
    return *array;
}

Series ShapeArguments::Setting(int n, Limits single, Limits elements, int absent)
{
    const std::optional<Series> array = ArrayAt(n);
    if (!array)
        return static_cast<int>(Int(n, single.low, single.high, absent));
    // ArrayAt has already lowered count_ to this array's length, so the check stays inside it.
    // With coordinates of 10 elements and 4 colours, 4 are checked and 4 shapes are drawn.
    CheckElements(*array, count_, elements);
    return *array;
}

Series ShapeArguments::RealSetting(int n, double absent)
{
    const std::optional<Series> array = ArrayAt(n);
    return array ? *array : NumberOr(n, absent);
}

} // namespace fw
