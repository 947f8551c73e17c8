/*
 * Converts between numbers and strings that hold one byte per character, in the layouts of
 * fixed-size binary types. Both functions read their own brackets through one scanner, which
 * yields a type row, a value and a byte order, or nothing once an error is raised. The value then
 * passes through a 64-bit pattern: one direction range-checks and cuts it into bytes, the other
 * gathers bytes and extends the sign. A single table of types also answers size queries from other
 * code.
 */
#include "host/interpreter/functions/binary_strings.h"

#include "host/interpreter/core/evaluator.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace host {
namespace {

struct BinaryType {
    std::string_view name;
    int size;
    // The defaults describe a signed integer, so rows such as INT64 give just a name and a size.
    bool is_signed = true;
    bool is_float = false;
};

constexpr BinaryType kBinaryTypes[] = {
    {"INT64", 8},        {"UINT64", 8, false}, {"DOUBLE", 8, true, true},
    {"INT32", 4},        {"UINT32", 4, false}, {"SINGLE", 4, true, true},
    {"INT16", 2},        {"UINT16", 2, false}, {"INT8", 1},
    {"UINT8", 1, false},
};

// The match is exact and case-sensitive. The result points into the static table, so it may be
// kept, and it is null for an unknown name.
const BinaryType* FindBinaryType(std::string_view name)
{
    const auto* type = std::ranges::find(kBinaryTypes, name, &BinaryType::name);
    return type == std::end(kBinaryTypes) ? nullptr : type;
}

struct BinaryArguments {
    // Not null in whatever ScanBinaryArguments returns, since an unknown type ends the scan; both
    // callers dereference it without a test.
    const BinaryType* type = nullptr;
    InterpValue value;
    bool big_endian = false;
};

// (type, value [, BIG]). Nothing after an error.
std::optional<BinaryArguments> ScanBinaryArguments(std::string_view function)
{
    if (!ExpectText("(", "Expected ("))
        return {};
    BinaryArguments arguments;
    arguments.type = FindBinaryType(ScanName());
    if (!Require(arguments.type != nullptr, std::string(function) +
                                                ": the type must be INT64, UINT64, INT32, UINT32, INT16, UINT16, INT8, "
                                                "UINT8, SINGLE or DOUBLE") ||
        !ExpectText(",", "Expected , after the type"))
        return {};
    EvalExpression(arguments.value);
    if (ErrorPending())
        return {};
    if (AcceptText(",")) {
        if (!ExpectKeyword("BIG", "Expected BIG"))
            return {};
        arguments.big_endian = true;
    }
    if (!ExpectText(")", "Expected )"))
        return {};
    return arguments;
}

// A double as the board's toolkit writes it: at most ten decimals, with no trailing zeros.
std::string PlainNumberText(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", x);
    std::string result = text;
    // The point can be absent, for infinity or for a value so large that its text was cut at 63
    // characters, and then trailing zeros must stay. Otherwise 2.5000000000 becomes 2.5, and
    // 3.0000000000 becomes "3." and then 3.
    if (result.find('.') != std::string::npos) {
        result.erase(result.find_last_not_of('0') + 1);
        if (result.ends_with('.'))
            result.pop_back();
    }
    return result;
}

// The value's bits for an integer type. An exact integer keeps all 64 of them; a float is rounded with halves to
// even. Nothing, with the error raised, when the value does not fit.
std::optional<uint64_t> IntegerBits(const BinaryType& type, const InterpValue& value)
{
    const int64_t n = value.IsInteger() ? value.integer : RoundHalfEven(value.number);
    const bool fits_64 = value.IsInteger() || FitsInteger(std::rint(value.number));
    bool fits = fits_64;
    // Eight-byte types skip this block because a shift by 64 bits is undefined. They take whatever
    // fits a signed 64-bit integer, so the integer -1 as UINT64 gives 64 set bits.
    if (type.size < 8) {
        const int bits = 8 * type.size;
        // For 16 bits this gives -32768 to 32767 when signed and 0 to 65535 when not.
        const int64_t low = type.is_signed ? -(int64_t{1} << (bits - 1)) : 0;
        const int64_t high = type.is_signed ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
        // The 64-bit test stays part of the condition, since n means nothing for a float that was
        // out of range to begin with.
        fits = fits_64 && n >= low && n <= high;
    }
    const std::string shown = value.IsInteger() ? std::to_string(value.integer) : PlainNumberText(value.number);
    if (!Require(fits, shown + " does not fit in " + std::string(type.name)))
        return {};
    return static_cast<uint64_t>(n);
}

} // namespace

int BinaryTypeSize(std::string_view name)
{
    const BinaryType* type = FindBinaryType(name);
    return type ? type->size : 0;
}

void FnBin2Str(InterpValue& result)
{
    const std::optional<BinaryArguments> arguments = ScanBinaryArguments("BIN2STR$");
    if (!arguments || !ExpectNumberValue(arguments->value))
        return;
    const BinaryType& type = *arguments->type;
    std::optional<uint64_t> bits;
    // SINGLE is narrowed to float first, so precision is lost here, and its 32 bits fill the low
    // half of the pattern.
    if (type.is_float && type.size == 4)
        bits = std::bit_cast<uint32_t>(static_cast<float>(arguments->value.number));
    else if (type.is_float)
        bits = std::bit_cast<uint64_t>(arguments->value.number);
    else
        bits = IntegerBits(type, arguments->value);
    if (!bits)
        return;
    std::u16string bytes(static_cast<size_t>(type.size), u'\0');
    // Byte i counts from the least significant end; BIG just mirrors the index. 0x1234 as INT16
    // gives 34 12, or 12 34 with BIG. Bits above the type's size are dropped, so a sign-extended
    // negative needs no masking.
    for (int i = 0; i < type.size; ++i)
        bytes[arguments->big_endian ? type.size - 1 - i : i] = static_cast<char16_t>((*bits >> (8 * i)) & 0xFF);
    SetValueString(result, bytes);
}

void FnStr2Bin(InterpValue& result)
{
    const std::optional<BinaryArguments> arguments = ScanBinaryArguments("STR2BIN");
    if (!arguments || !ExpectStringValue(arguments->value))
        return;
    const BinaryType& type = *arguments->type;
    const std::u16string& bytes = arguments->value.text;
    // The length must match exactly; this is also what keeps the indexing below within the string.
    if (!Require(bytes.size() == static_cast<size_t>(type.size),
                 "STR2BIN: " + std::string(type.name) + " needs a string of " + std::to_string(type.size) + " bytes"))
        return;
    uint64_t bits = 0;
    // Each character is cut to 8 bits before it is widened, so nothing can spill into a
    // neighbouring byte.
    for (int i = 0; i < type.size; ++i)
        bits |= uint64_t{static_cast<uint8_t>(bytes[arguments->big_endian ? type.size - 1 - i : i])} << (8 * i);
    if (type.is_float && type.size == 4)
        return SetValueFloat(result, std::bit_cast<float>(static_cast<uint32_t>(bits)));
    if (type.is_float)
        return SetValueFloat(result, std::bit_cast<double>(bits));
    // Moves the type's top bit up to bit 63, so that the arithmetic shift back copies the sign.
    // One byte FF is shifted by 56 and comes back as -1 for INT8, while UINT8 skips this and gives
    // 255. For eight bytes the shift is 0.
    const int shift = 64 - 8 * type.size;
    // INT64 and UINT64 alike come back as a signed 64-bit integer, as the board gives them.
    const bool is_signed = type.is_signed || type.size == 8;
    const auto n = is_signed ? static_cast<int64_t>(bits << shift) >> shift : static_cast<int64_t>(bits);
    SetValueInteger(result, n);
}

} // namespace host
