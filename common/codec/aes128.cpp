/*
 * Runs the whole buffer through mbedTLS in place under one key schedule, which lasts only for the
 * call.
 */
#include "common/codec/aes128.h"

#include <mbedtls/aes.h>

namespace common {

void Aes128(AesDirection direction, AesMode mode, const AesBlock& key, AesBlock vector, std::span<std::uint8_t> data)
{
    constexpr unsigned kKeyBits = 128;
    // CTR only ever encrypts its counter, whichever way the data goes.
    const bool forward = direction == AesDirection::Encrypt || mode == AesMode::Ctr;
    const int operation = forward ? MBEDTLS_AES_ENCRYPT : MBEDTLS_AES_DECRYPT;

    mbedtls_aes_context context;
    mbedtls_aes_init(&context);
    (forward ? mbedtls_aes_setkey_enc : mbedtls_aes_setkey_dec)(&context, key.data(), kKeyBits);

    switch (mode) {
    case AesMode::Ecb:
        // A tail shorter than a block stays as it was: of 20 bytes, only the first 16 change.
        for (std::size_t at = 0; at + kAesBlockSize <= data.size(); at += kAesBlockSize)
            mbedtls_aes_crypt_ecb(&context, operation, &data[at], &data[at]);
        break;
    case AesMode::Cbc:
        // The library advances the vector as it goes, but this is the by-value copy, so a caller
        // chaining calls must supply the next vector itself.
        mbedtls_aes_crypt_cbc(&context, operation, data.size(), vector.data(), data.data(), data.data());
        break;
    case AesMode::Ctr: {
        AesBlock key_stream{};
        std::size_t used = 0;
        mbedtls_aes_crypt_ctr(&context, data.size(), &used, vector.data(), key_stream.data(), data.data(), data.data());
        break;
    }
    }
    mbedtls_aes_free(&context);
}

} // namespace common
