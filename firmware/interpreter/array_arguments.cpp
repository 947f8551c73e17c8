/*
 * Turns the text of an array argument into a view of the variable's own storage, so writing
 * through the result changes the variable itself. The name must already exist; it is looked up,
 * checked against the caller's rules and the accepted types, and only then described as a shape. A
 * failed check raises an error instead of giving an empty shape. A string variable passed as a row
 * of data takes its own path around these checks.
 */
#include "firmware/interpreter/array_arguments.h"

#include "firmware/interpreter/arguments.h"

namespace fw {

namespace {

// What a routine accepts, and how its messages name that.
struct ArrayKind {
    // A mask: sharing one bit with the variable's type is enough.
    int types;
    const char* article;
    const char* name;
    const char* name_with_rank;
};

constexpr ArrayKind kFloats = {kTypeFloat, "a", "floating point", "floating point"};
constexpr ArrayKind kIntegers = {kTypeInteger, "an", "integer", "integer point"};
constexpr ArrayKind kNumbers = {kTypeNumber, "a", "numerical", "numerical"};
constexpr ArrayKind kStrings = {kTypeString, "a", "string", "string"};

Variable FindArray(Text text)
{
    return FindVariable(text, kMustExist | kWholeArray);
}

ArrayShape ShapeOf(const Variable& array)
{
    // For a().x the data starts at the member while the stride stays that of the whole array
    // element, so stepping lands on the same member each time.
    const VarSlot& slot = *array.slot;
    ArrayShape shape = {static_cast<uint8_t*>(array.data), slot.ElementCount(), slot.ElementSize(), slot.Rank()};
    for (int dimension = 0; dimension < shape.rank; ++dimension)
        shape.bounds[dimension] = slot.UpperBound(dimension);
    return shape;
}

ArrayShape CheckedShape(const Variable& array, const ArrayRules& rules, const ArrayKind& kind)
{
    if (rules.writable && array.slot->IsConstant())
        StandardError(Err::CannotChangeConstant);
    // String members are refused even where members are allowed, since MaxLength takes the stride
    // for the string's own size.
    if (array.is_member && (!rules.members || kind.types == kTypeString))
        StandardError(Err::MemberArray);
    if (array.is_member && !array.whole_array)
        error("Argument % must be a member of every element: a().x", rules.argument);
    // A plain string variable gets this message too, while a plain number of the right type falls
    // through to the syntax error below.
    if (!(array.type & kind.types) || (!array.slot->IsArray() && kind.types == kTypeString))
        error("Argument % must be $ $ array", rules.argument, kind.article, kind.name);
    // The first element stands for the array too, as both have the same address.
    if (!array.slot->IsArray() || !array.data || (!array.is_member && array.data != array.slot->value.p))
        SyntaxError();
    if (rules.rank != 0 && array.slot->Rank() != rules.rank)
        error("Argument % must be a %D $ array", rules.argument, rules.rank, kind.name_with_rank);
    return ShapeOf(array);
}

} // namespace

FloatArray parsefloatarray(Text text, ArrayRules rules)
{
    return {CheckedShape(FindArray(text), rules, kFloats)};
}

IntegerArray parseintegerarray(Text text, ArrayRules rules)
{
    return {CheckedShape(FindArray(text), rules, kIntegers)};
}

NumberArray parsenumberarray(Text text, ArrayRules rules)
{
    const Variable array = FindArray(text);
    return {CheckedShape(array, rules, kNumbers), array.IsInteger()};
}

StringArray parsestringarray(Text text, ArrayRules rules)
{
    return {CheckedShape(FindArray(text), rules, kStrings)};
}

DataArgument parseany(Text text, int length)
{
    const Variable variable = FindArray(text);
    if (variable.is_member && variable.slot->IsArray())
        StandardError(Err::MemberArray);
    // Byte 0 holds the current length: for "HELLO", a length of 0 gives 5, 3 gives 3, and 6 is an
    // error.
    if (variable.IsString() && variable.data) {
        if (length > variable.String()[0])
            error("String size");
        return {.string = variable.String(), .length = length ? length : variable.String()[0]};
    }

    if (!variable.IsNumber() || !variable.slot->IsArray())
        error("Argument 1 must be a numerical array");
    if (variable.slot->Rank() != 1)
        StandardError(Err::InvalidVariable);
    // The default rules leave constants readable here.
    const NumberArray numbers = {CheckedShape(variable, {}, kNumbers), variable.IsInteger()};
    if (length > numbers.count)
        StandardError(Err::ArraySize);
    return {.numbers = numbers, .length = length ? length : numbers.count};
}

std::array<NumberArray, 3> parsearrays(Text text, bool members)
{
    const Arguments args(text, 3, 3);
    std::array<NumberArray, 3> arrays;
    for (int n = 0; n < 3; ++n)
        arrays[n] = parsenumberarray(args[n], {.argument = n + 1, .writable = n == 2, .members = members});
    // Only the totals are compared, so a 3 by 4 array passes beside a row of 12.
    if (arrays[0].count != arrays[1].count || arrays[0].count != arrays[2].count)
        StandardError(Err::ArraySizeMismatch);
    if (arrays[0].is_integer != arrays[1].is_integer || arrays[0].is_integer != arrays[2].is_integer)
        error("Arrays must be all integer or all floating point");
    return arrays;
}

} // namespace fw
