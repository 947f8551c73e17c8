/*
 * Fills, adds to and copies parts of whole arrays, of numbers or of strings. Each operation splits
 * its text into arguments, looks at one array to learn which kind it has, and then reads the other
 * arguments as that kind. Insert and slice share one copying loop, for which ReadLine turns the
 * subscripts into a start, a step and a count. The command handlers at the end only pass on the
 * text of the running statement.
 */
#include "firmware/statements/variables/array_commands.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/variables.h"

namespace fw {
namespace {

// The two arrays and one place for each subscript, so the array with subscripts can have at most 6
// dimensions.
constexpr int kMaxLineArguments = 8;

bool IsStringArray(Text text)
{
    return FindVariable(text, kWholeArray | kMustExist).IsString();
}

// The value to put into, or add to, an array of strings or of numbers.
Value ReadOperand(Text text, bool for_strings)
{
    const Value value = DoExpression(text);
    if (for_strings ? !value.IsString() : !value.IsNumber())
        SyntaxError();
    return for_strings ? Value::String(TempString(StringView(value.s))) : value; // it may be one of the elements
}

void AddToStrings(const Arguments& args)
{
    const StringArray in = parsestringarray(args[0]);
    const std::string_view ending = StringView(ReadOperand(args[1], true).s);
    const StringArray out = parsestringarray(args[2], {.argument = 3, .writable = true});
    RequireSameCount(in, out);
    for (int i = 0; i < in.count; ++i) {
        // The text is joined in a buffer of full string size, because the elements of the output
        // may have a smaller maximum length than those of the input. That maximum is applied when
        // the result is stored.
        uint8_t joined[kStringSize];
        AppendString(StoreString(joined, StringView(in[i])), ending);
        StoreString(out[i], StringView(joined), out.MaxLength());
    }
}

void AddToNumbers(const Arguments& args)
{
    const NumberArray in = parsenumberarray(args[0], {.members = true});
    const Value addend = ReadOperand(args[1], false);
    const NumberArray out = parsenumberarray(args[2], {.argument = 3, .writable = true, .members = true});
    RequireSameCount(in, out);
    for (int i = 0; i < in.count; ++i) {
        // Two integer arrays are added as 64-bit integers, as a double would lose low bits of
        // large values. The addend is then converted before the addition, not the sum after it.
        // Any other pair goes through floating point.
        if (in.is_integer && out.is_integer)
            out.integers()[i] = in.integers()[i] + addend.AsInteger();
        else
            out.Set(i, in.Get(i) + addend.AsFloat());
    }
}

enum class LineDirection { Insert, Slice };

// The elements of an array that run along one dimension.
struct ArrayLine {
    int first = 0;
    int step = 0;
    int count = 0;

    int Element(int index) const { return first + index * step; }
};

// The subscripts behind the first argument, of which the one for the dimension to run along is left empty.
ArrayLine ReadLine(const Arguments& args, const ArrayShape& array)
{
    if (array.rank < 2)
        error("Argument 1 must be a 2D or more array");
    // The two arrays and one argument for each dimension, the empty one included: 4 for a 2D
    // array.
    if (args.size() != array.rank + 2)
        StandardError(Err::ArgumentCount);

    ArrayLine line;
    // The first dimension varies fastest, so `step` is the product of the extents before the
    // current one. With OPTION BASE 0 and a(3, 4), the extents are 4 and 5. Subscripts `1, ` give
    // first 1, step 4 and count 5, so elements 1, 5, 9, 13 and 17; subscripts ` , 2` give first 8,
    // step 1 and count 4. A count other than 0 also marks that the empty subscript has been met.
    for (int dimension = 0, step = 1; dimension < array.rank; step *= array.Extent(dimension++)) {
        if (args.Has(1 + dimension)) {
            line.first += (args.Int(1 + dimension, g_OptionBase, array.bounds[dimension]) - g_OptionBase) * step;
        } else if (line.count != 0) {
            error("Only one index can be omitted");
        } else {
            line.step = step;
            line.count = array.Extent(dimension);
        }
    }
    if (line.count == 0)
        error("One index must be omitted");
    return line;
}

// `parse` reads an array argument; `copy(from, index, to, index)` copies one element.
template <typename Parse, typename Copy>
void CopyLine(const Arguments& args, LineDirection direction, bool members, Parse parse, Copy copy)
{
    const bool insert = direction == LineDirection::Insert;
    // The array with the subscripts is read first, since its rank decides how many arguments there
    // must be. It is the one written to by an insert; the last argument is by a slice.
    const auto array = parse(args[0], {.writable = insert, .members = members});
    const ArrayLine line = ReadLine(args, array);
    const int last = args.size() - 1;
    const auto vector = parse(args[last], {.argument = last + 1, .rank = 1, .writable = !insert, .members = members});
    // Tested before the loop, so a mismatch leaves the target unchanged.
    if (vector.count != line.count)
        error("Size mismatch between $ and target array", insert ? "insert" : "slice");

    for (int i = 0; i < line.count; ++i) {
        if (insert)
            copy(vector, i, array, line.Element(i));
        else
            copy(array, line.Element(i), vector, i);
    }
}

void CopyString(const StringArray& from, int from_index, const StringArray& to, int to_index)
{
    if (from.stride != to.stride)
        error("String arrays differ in string length");
    // The whole element is copied, length byte included, which needs equal strides but no check of
    // each string's length.
    std::memcpy(to[to_index], from[from_index], to.stride);
}

void CopyLine(Text arguments, LineDirection direction)
{
    const Arguments args(arguments, 4, kMaxLineArguments);
    if (IsStringArray(args[0]))
        CopyLine(args, direction, false, parsestringarray, CopyString);
    else
        CopyLine(args, direction, true, parsenumberarray, CopyNumber);
}

} // namespace

// ARRAY SET value, array()
void array_set(Text arguments)
{
    const Arguments args(arguments, 2, 2);
    // The array's kind is needed first, though the array comes second in the text, because
    // ReadOperand checks the value against it.
    const bool strings = IsStringArray(args[1]);
    const Value value = ReadOperand(args[0], strings);
    if (strings) {
        const StringArray array = parsestringarray(args[1], {.argument = 2, .writable = true});
        // The first byte of a string is its length. The test comes before the array is cleared, so
        // a value that is too long leaves the old contents.
        if (value.s[0] > array.MaxLength())
            error("String too long");
        // This would also wipe a value that was one of the elements, had ReadOperand not made a
        // temporary copy.
        std::memset(array.bytes, 0, array.count * array.stride);
        for (int i = 0; i < array.count; ++i)
            Mstrcpy(array[i], value.s);
        return;
    }
    const NumberArray array = parsenumberarray(args[1], {.argument = 2, .writable = true, .members = true});
    // Integers and floats both take 64 bits, so the value is converted once and one loop stores
    // its bit pattern in either kind of array.
    const int64_t bits = array.is_integer ? value.AsInteger() : std::bit_cast<int64_t>(value.AsFloat());
    for (int i = 0; i < array.count; ++i)
        array.integers()[i] = bits;
}

// ARRAY ADD in(), value, out()
void array_add(Text arguments)
{
    const Arguments args(arguments, 3, 3);
    if (IsStringArray(args[0]))
        AddToStrings(args);
    else
        AddToNumbers(args);
}

// ARRAY INSERT target(), [index], [index], ..., source()
void array_insert(Text arguments)
{
    CopyLine(arguments, LineDirection::Insert);
}

// ARRAY SLICE source(), [index], [index], ..., destination()
void array_slice(Text arguments)
{
    CopyLine(arguments, LineDirection::Slice);
}

void cmd_arrayset()
{
    array_set(cmdline);
}

void cmd_add()
{
    array_add(cmdline);
}

void cmd_insert()
{
    array_insert(cmdline);
}

void cmd_slice()
{
    array_slice(cmdline);
}

} // namespace fw
