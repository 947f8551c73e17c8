// MATH AES128 mode key, in, out [, vector]
#include <cstring>

#include "common/codec/aes128.h"
#include "firmware/interpreter/basic.h"
#include "firmware/statements/bytes/byte_arguments.h"
#include "firmware/statements/math/math_forms.h"

namespace fw {
namespace {

constexpr const char* kKeyRange = "Key number out of bounds 0-255";

struct AesCall {
    const AesForm* form;
    common::AesBlock key;
    common::AesBlock vector; // for decryption, taken from the data
    std::span<uint8_t> data; // a copy, to be ciphered in place
    ByteSink out;
};

// Every check before anything is written, in the order that decides which message a faulty call gets.
AesCall parseAES(Text text)
{
    const AesForm* form = MatchAesForm(text);
    if (!form)
        error("Syntax");
    const bool chained = form->Chained();
    const bool encrypts = form->Encrypts();
    const Arguments args(text, 8);
    if (args.items() != 5 && !(args.items() == 7 && chained && encrypts))
        error("Syntax");

    const ByteArgument key = ParseBytes(args[0]);
    if (key.size() != common::kAesBlockSize)
        error("Key must be 16 elements long");
    const ByteArgument in = ParseBytes(args[1]);
    // An empty input would leave a vector of -16 bytes to decrypt.
    if (in.size() % common::kAesBlockSize != 0 || (chained && !encrypts && in.size() < 16))
        error("input must be multiple of 16 elements long");
    AesCall call = {.form = form, .key = {}, .vector = {}, .data = {}, .out = ParseByteSink(args[2], 3)};
    const int header = !chained ? 0 : encrypts ? 16 : -16;
    if (!call.out.string && call.out.array.count != in.size() + header)
        StandardError(Err::ArraySizeMismatch);

    if (args.Has(3)) {
        const ByteArgument given = ParseBytes(args[3]);
        if (given.size() != common::kAesBlockSize)
            error("Initialisation vector must be 16 elements long");
        std::memcpy(call.vector.data(), given.Copy(kKeyRange), call.vector.size());
    } else if (chained && encrypts) {
        call.vector = RandomVector();
    }
    std::memcpy(call.key.data(), key.Copy(kKeyRange), call.key.size());
    call.data = {in.Copy("input number out of bounds 0-255"), static_cast<size_t>(in.size())};
    if (chained && !encrypts) {
        std::memcpy(call.vector.data(), call.data.data(), call.vector.size());
        call.data = call.data.subspan(16);
    }
    return call;
}

} // namespace

void MathAes128(Text text)
{
    const AesCall call = parseAES(text);
    common::Aes128(call.form->direction, call.form->mode, call.key, call.vector, call.data);
    const bool vector_first = call.form->Chained() && call.form->Encrypts();
    returnAES(call.out, vector_first ? std::span<const uint8_t>(call.vector) : std::span<const uint8_t>(), call.data);
}

} // namespace fw
