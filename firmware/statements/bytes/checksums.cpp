// MATH(CRC8 ...) to MATH(CRC32 ...), and MATH(BASE64 ENCODE | DECODE in, out).
#include <algorithm>

#include "common/codec/base64.h"
#include "common/codec/crc.h"
#include "firmware/interpreter/basic.h"
#include "firmware/statements/bytes/byte_arguments.h"
#include "firmware/statements/math/math_functions.h"
#include "firmware/system/time/routine_checks.h"

namespace fw {
namespace {

// Bytes summed between two calls of routinechecks(), so that a long row does not hold it up: 600
// bytes go as 256, 256 and 88.
constexpr int kBytesBetweenChecks = 256;

// MATH(CRCn data [, length [, polynomial [, initial [, final XOR [, reflect in [, reflect out]]]]]])
void Checksum(Text text, const common::CrcModel& defaults)
{
    const Arguments args(text, 7);
    if (!args.Has(0))
        SyntaxError();
    const int64_t mask = defaults.Mask();
    // The default of 0 lies outside the permitted range, so it can only mean that the length was
    // left out; ParseBytes then takes the whole row.
    const int length = args.Int(1, 1, 65535, 0);
    const ByteArgument data = ParseBytes(args[0], length);
    // An omitted polynomial, initial value or final XOR comes from the defaults, but both
    // reflections are off unless the program asks for them. The width cannot be changed by an
    // argument.
    const common::CrcModel model = {
        .width = defaults.width,
        .polynomial = static_cast<uint32_t>(args.Int(2, 0, mask, defaults.polynomial)),
        .initial = static_cast<uint32_t>(args.Int(3, 0, mask, defaults.initial)),
        .final_xor = static_cast<uint32_t>(args.Int(4, 0, mask, defaults.final_xor)),
        .reflect_in = args.Int(5, 0, 1, 0) != 0,
        .reflect_out = args.Int(6, 0, 1, 0) != 0,
    };
    // Negative values give their low eight bits, as the bytes of a signed type would.
    auto* bytes = GetTempArray<uint8_t>(data.size() + 1);
    for (int i = 0; i < data.size(); ++i) {
        const int64_t value = data.Value(i);
        if (value > 255)
            StandardError(Err::VariableAbove255);
        bytes[i] = static_cast<uint8_t>(value);
    }
    // Every byte is counted, however many there are.
    common::Crc crc(model);
    for (int at = 0; at < data.size(); at += kBytesBetweenChecks) {
        crc.Add({bytes + at, static_cast<size_t>(std::min(kBytesBetweenChecks, data.size() - at))});
        routinechecks();
    }
    ReturnInteger(crc.Value());
}

// A call whose arguments have been checked, with the input already copied to temporary memory.
struct Base64Call {
    bool encode;
    std::span<const uint8_t> input;
    ByteSink out;
};

// MATH(BASE64 ENCODE | DECODE in, out), up to the room in the output
Base64Call parseB64(Text text)
{
    const bool encode = Base64Direction(text, [] { error("Syntax"); });
    const Arguments args(text, 8);
    // Two arguments and the comma between them make three items.
    if (args.items() != 3)
        error("Syntax");
    const ByteArgument in = ParseBytes(args[0]);
    const Base64Call call = {
        encode, {in.Copy("Key number out of bounds 0-255"), static_cast<size_t>(in.size())}, ParseByteSink(args[1], 2)};
    const size_t n = call.input.size();
    const size_t needed = call.encode ? common::b64e_size(n) : common::b64d_size(n);
    // Decoding into a string is limited by the input, as three quarters of it must fit in 255
    // characters: 341 characters give 1023 and pass, 342 give 1026 and are refused.
    if (call.out.string && (call.encode ? needed > kMaxStringLength : n * 3 > 1023))
        error("Output exceeds string size");
    // The array may be larger than needed; elements behind the result keep their values.
    if (!call.out.string && needed > static_cast<size_t>(call.out.array.count))
        error("Output array too small");
    return call;
}

} // namespace

void MathCrc8(Text text)
{
    // The model passed here fixes the width and supplies the defaults.
    Checksum(text, common::kCrc8);
}

void MathCrc12(Text text)
{
    Checksum(text, common::kCrc12);
}

void MathCrc16(Text text)
{
    Checksum(text, common::kCrc16);
}

void MathCrc32(Text text)
{
    Checksum(text, common::kCrc32);
}

void MathBase64(Text text)
{
    const Base64Call call = parseB64(text);
    // The encoded size serves both directions, since decoding never yields more bytes than it
    // reads. The result is built apart from the variables, so input and output may be the same
    // one.
    auto* result = GetTempArray<uint8_t>(common::b64e_size(call.input.size()) + 1);
    const size_t written =
        call.encode ? common::b64_encode(call.input, result) : common::b64_decode(call.input, result);
    // A string variable declared shorter than the result is refused here, by its own limit.
    returnAES(call.out, {}, {result, written});
    ReturnInteger(written);
}

} // namespace fw
