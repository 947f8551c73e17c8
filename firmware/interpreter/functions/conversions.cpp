// The functions that turn numbers into strings and back.
#include "common/text/ascii.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/literals.h"
#include "firmware/interpreter/string_functions.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace fw {

namespace {

// How BIN2STR$ and STR2BIN lay a number out.
struct BinaryType {
    enum class Kind : uint8_t { Float, Signed, Unsigned };

    const char* keyword;
    Kind kind;
    int size;

    // The number that the low `size` bytes hold.
    int64_t Extend(uint64_t bits) const
    {
        // The used bits are pushed to the top of the word and brought down again, which drops
        // whatever lay above them; the signed form comes down with an arithmetic shift that copies
        // the sign. The byte FF has 56 unused bits and gives -1 as INT8 but 255 as UINT8.
        const int unused = 64 - 8 * size;
        return kind == Kind::Signed ? static_cast<int64_t>(bits << unused) >> unused : bits << unused >> unused;
    }

    uint64_t Encode(Text value) const
    {
        if (kind == Kind::Float) {
            const double number = getnumber(value);
            return size == 8 ? std::bit_cast<uint64_t>(number) : std::bit_cast<uint32_t>(static_cast<float>(number));
        }
        const int64_t number = getinteger(value);
        // A number fits its type when its low bytes alone give it back. 200 as INT8 keeps C8,
        // which extends to -56, so it overflows; so does -1 as UINT8, which comes back as 255.
        // With eight bytes nothing is dropped, so UINT64 takes negative numbers too.
        if (Extend(number) != number)
            StandardError(Err::Overflow);
        return number;
    }

    Value Decode(uint64_t bits) const
    {
        if (kind != Kind::Float)
            return Value::Integer(Extend(bits));
        return Value::Float(size == 8 ? std::bit_cast<double>(bits)
                                      : std::bit_cast<float>(static_cast<uint32_t>(bits)));
    }
};

const BinaryType& BinaryTypeOf(Text text)
{
    using enum BinaryType::Kind;
    // Static, since the caller goes on using a reference into the table.
    static constexpr BinaryType kTypes[] = {
        {"DOUBLE", Float, 8},    {"SINGLE", Float, 4},   {"INT64", Signed, 8},    {"INT32", Signed, 4},
        {"INT16", Signed, 2},    {"INT8", Signed, 1},    {"UINT64", Unsigned, 8}, {"UINT32", Unsigned, 4},
        {"UINT16", Unsigned, 2}, {"UINT8", Unsigned, 1},
    };
    const BinaryType* const type = MatchKeyword(text, kTypes);
    if (!type)
        SyntaxError();
    return *type;
}

bool IsBigEndian(const Arguments& args)
{
    if (args.size() == 3 && !args.Is(2, "BIG"))
        SyntaxError();
    return args.size() == 3;
}

// A number's text behind its spaces and its sign. Empty unless it begins as a decimal number does, which keeps out
// "inf" and "nan".
struct SignedText {
    std::string_view digits;
    bool negative;

    explicit SignedText(std::string_view text) : digits(common::TrimLeft(text)), negative(digits.starts_with('-'))
    {
        // One sign at most is taken off. In "+-5" the rest starts with "-", so it is emptied below
        // and the number is 0.
        if (negative || digits.starts_with('+'))
            digits.remove_prefix(1);
        if (!digits.empty() && !common::IsDigit(digits[0]) && digits[0] != '.')
            digits = {};
    }
};

template <typename Number>
struct Parsed {
    Number value;
    const char* end;
};

Parsed<double> ParseFloat(SignedText text)
{
    double magnitude = 0;
    const auto [end, status] = std::from_chars(text.digits.begin(), text.digits.end(), magnitude);
    // from_chars leaves `magnitude` untouched when the number is out of range, so the matched text
    // decides: "1e-400" gives 0 and "1e400" infinity. With no number at all it stays 0 too, and
    // `end` is the start of the digits.
    if (status == std::errc::result_out_of_range) {
        const bool tiny = common::ContainsIgnoringCase({text.digits.begin(), end}, "e-");
        magnitude = tiny ? 0 : HUGE_VAL;
    }
    return {text.negative ? -magnitude : magnitude, end};
}

Parsed<int64_t> ParseInteger(SignedText text)
{
    // The negative range reaches one further: 9223372036854775808 is allowed behind a minus, and
    // negating it as unsigned avoids an overflow of int64_t. Anything larger is held at the limit.
    const uint64_t limit = uint64_t{INT64_MAX} + text.negative;
    uint64_t magnitude = 0;
    const auto [end, status] = std::from_chars(text.digits.begin(), text.digits.end(), magnitude);
    if (status == std::errc::result_out_of_range || magnitude > limit)
        magnitude = limit;
    return {static_cast<int64_t>(text.negative ? 0 - magnitude : magnitude), end};
}

} // namespace

double LeadingFloat(std::string_view text)
{
    return ParseFloat(SignedText(text)).value;
}

int64_t LeadingInteger(std::string_view text)
{
    return ParseInteger(SignedText(text)).value;
}

Value StrVal(std::string_view text)
{
    if (text.starts_with('&'))
        return Value::Integer(ParseRadixNumber(text.substr(1)).value);
    const SignedText number(text);
    const auto real = ParseFloat(number);
    const auto integer = ParseInteger(number);
    // The parser that read further tells the type. "12abc" stops both at the "a" and is the
    // integer 12; "1.5" and "1e3" stop the integer one early and become floats. Text without a
    // number stops both at its start and gives the integer 0.
    return integer.end < real.end ? Value::Float(real.value) : Value::Integer(integer.value);
}

uint8_t* StrFormat(uint8_t* destination, Value number, int width, int decimals, char pad)
{
    char text[kNumberTextSize];
    if (number.IsFloat() || decimals < 0)
        return StoreString(destination, FloatToStr(text, number.AsFloat(), width, decimals, pad));

    StoreString(destination, IntToStrPad(text, number.AsInteger(), pad, width));
    // An integer gets its decimals as appended zeros, so 5 with two decimals gives "5.00" without
    // passing through a double, which cannot hold every 64-bit integer. Padding to `width` is
    // finished before the point goes on, so it covers only the whole part.
    if (decimals != kGeneralForm && decimals != 0) {
        uint8_t zeros[kStringSize];
        AppendString(destination, ".");
        Mstrcat(destination, StrFill(zeros, '0', decimals));
    }
    return destination;
}

// STR$(number [, width [, decimals [, pad$]]])
void fun_str()
{
    const Arguments args(ep, 4);
    // Items count the commas as well as the arguments, so an even number leaves a comma without
    // its argument.
    if (args.items() % 2 == 0)
        SyntaxError();
    const Value number = DoExpression(args[0], kTypeNumber);
    const int width = args.Int(1, -128, 128, 0);
    const int decimals = args.Int(2, -20, 20, kGeneralForm);
    const std::string_view pad = args.Has(3) ? args.String(3) : " ";
    if (pad.empty())
        error("Zero length argument");
    ReturnTempString(StrFormat(NewTempString(), number, width, decimals, static_cast<char>(pad[0] & 0x7F)));
}

void fun_val()
{
    ReturnValue(StrVal(StringView(getstring(ep))));
}

// BASE$(base, number [, digits]), and so BIN$, OCT$ and HEX$
void fun_base()
{
    const Arguments args(ep, 3);
    const int base = args.Int(0, 2, 36);
    const int64_t number = args.Int(1);
    const int digits = args.Int(2, 0, kMaxStringLength, 1);
    char text[kNumberTextSize];
    ReturnString(IntToStrPad(text, number, '0', digits, base));
}

// BIN2STR$(type, number [, BIG])
void fun_bin2str()
{
    const Arguments args(ep, 3);
    const BinaryType& type = BinaryTypeOf(args[0]);
    const bool big_endian = IsBigEndian(args);
    auto bytes = std::bit_cast<std::array<char, 8>>(type.Encode(args[1]));
    // The bytes in use come first, lowest byte leading, and only they are turned round; reversing
    // all eight would push them to the end. INT16 258 is 02 01, and 01 02 with BIG.
    if (big_endian)
        std::reverse(bytes.begin(), bytes.begin() + type.size);
    ReturnString({bytes.data(), static_cast<size_t>(type.size)});
}

// STR2BIN(type, bytes$ [, BIG])
void fun_str2bin()
{
    const Arguments args(ep, 3);
    const BinaryType& type = BinaryTypeOf(args[0]);
    const bool big_endian = IsBigEndian(args);
    const std::string_view text = args.String(1);
    if (text.size() != static_cast<size_t>(type.size))
        StandardError(Err::StringLength);
    // Bytes that a shorter type does not fill stay zero. With INT16, BIG and the bytes FF FE, the
    // reversal leaves FE FF, which reads as FFFE and decodes to -2.
    std::array<char, 8> bytes{};
    text.copy(bytes.data(), bytes.size());
    if (big_endian)
        std::reverse(bytes.begin(), bytes.begin() + type.size);
    ReturnValue(type.Decode(std::bit_cast<uint64_t>(bytes)));
}

} // namespace fw
