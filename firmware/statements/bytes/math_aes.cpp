// MATH AES128 mode key, in, out [, vector]
#include <cstring>

#include "common/codec/aes128.h"
#include "firmware/interpreter/basic.h"
#include "firmware/statements/bytes/byte_arguments.h"
#include "firmware/statements/math/math_forms.h"

namespace fw {
namespace {

constexpr const char* kKeyRange = "Key number out of bounds 0-255";

} // namespace

void MathAes128(Text text)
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
    if (in.size() % common::kAesBlockSize != 0 || (chained && !encrypts && in.size() < 16))
        error("input must be multiple of 16 elements long");
    const ByteSink out = ParseByteSink(args[2], 3);
    const int header = !chained ? 0 : encrypts ? 16 : -16;
    if (!out.string && out.array.count != in.size() + header)
        StandardError(Err::ArraySizeMismatch);

    common::AesBlock vector{};
    if (args.Has(3)) {
        const ByteArgument given = ParseBytes(args[3]);
        if (given.size() != common::kAesBlockSize)
            error("Initialisation vector must be 16 elements long");
        std::memcpy(vector.data(), given.Copy(kKeyRange), vector.size());
    } else if (chained && encrypts) {
        vector = RandomVector();
    }
    common::AesBlock key_bytes;
    std::memcpy(key_bytes.data(), key.Copy(kKeyRange), key_bytes.size());
    uint8_t* data = in.Copy("input number out of bounds 0-255");

    std::span<uint8_t> work(data, in.size());
    if (chained && !encrypts) {
        std::memcpy(vector.data(), data, vector.size());
        work = work.subspan(16);
    }
    common::Aes128(form->direction, form->mode, key_bytes, vector, work);
    out.Write(chained && encrypts ? std::span<const uint8_t>(vector) : std::span<const uint8_t>(), work);
}

} // namespace fw
