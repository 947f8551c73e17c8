/*
 * Seals short secrets with AES-256-GCM into base64 text and opens them again. The key lies in a
 * file in the settings folder, readable by its owner only, and is created when the first secret is
 * sealed. Opening never creates a key, and text that was altered or sealed under another key
 * yields nothing.
 */
#include "platform/secrets.h"

#include "common/codec/base64.h"
#include "platform/files.h"
#include "platform/folders.h"

#include <mbedtls/gcm.h>
#include <sys/random.h>

#include <vector>

namespace platform {
namespace {

// A protected secret is the nonce, the tag and then the cipher text.
constexpr size_t kKeySize = 32;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr size_t kHeaderSize = kNonceSize + kTagSize;

const uint8_t* Bytes(std::string_view text)
{
    return reinterpret_cast<const uint8_t*>(text.data());
}

uint8_t* Bytes(std::string& text)
{
    return reinterpret_cast<uint8_t*>(text.data());
}

bool FillRandomly(void* bytes, size_t count)
{
    // getentropy refuses more than 256 bytes at once; the key and the nonce stay well below that.
    return getentropy(bytes, count) == 0;
}

std::filesystem::path KeyPath()
{
    return SettingsFolder() / "Quillon.key";
}

std::optional<std::string> ReadKey()
{
    std::optional<std::string> key = ReadFile(KeyPath());
    // A file of any other length counts as no key.
    return key && key->size() == kKeySize ? key : std::nullopt;
}

std::optional<std::string> CreateKey()
{
    std::string key(kKeySize, '\0');
    // The key is handed out only once it is stored, since a secret sealed under a lost key could
    // never be opened.
    if (!FillRandomly(key.data(), key.size()) || !EnsureFolder(SettingsFolder()) ||
        !WriteFileAtomically(KeyPath(), key, FileAccess::OwnerOnly))
        return std::nullopt;
    return key;
}

// Ties the mbedTLS context to a scope, so that each early return frees it.
struct Cipher {
    explicit Cipher(std::string_view key)
    {
        mbedtls_gcm_init(&context);
        mbedtls_gcm_setkey(&context, MBEDTLS_CIPHER_ID_AES, Bytes(key), kKeySize * 8);
    }
    ~Cipher() { mbedtls_gcm_free(&context); }

    mbedtls_gcm_context context;
};

} // namespace

std::optional<std::string> ProtectSecret(std::string_view secret)
{
    std::optional<std::string> key = ReadKey();
    if (!key)
        key = CreateKey();
    // A secret of 20 bytes takes 48: the nonce at 0, the tag at 12 and the cipher text from 28.
    std::vector<uint8_t> sealed(kHeaderSize + secret.size());
    // GCM must not see the same nonce twice under one key, so each call draws a new one, and equal
    // secrets give different texts.
    if (!key || !FillRandomly(sealed.data(), kNonceSize))
        return std::nullopt;
    Cipher cipher(*key);
    if (mbedtls_gcm_crypt_and_tag(&cipher.context, MBEDTLS_GCM_ENCRYPT, secret.size(), sealed.data(), kNonceSize,
                                  nullptr, 0, Bytes(secret), sealed.data() + kHeaderSize, kTagSize,
                                  sealed.data() + kNonceSize) != 0)
        return std::nullopt;
    std::string text(common::b64e_size(sealed.size()), '\0');
    common::b64_encode(sealed, Bytes(text));
    return text;
}

std::optional<std::string> UnprotectSecret(std::string_view text)
{
    std::vector<uint8_t> sealed(common::b64d_size(text.size()));
    // The first size is only room for the decoder, which returns how many bytes it really wrote.
    sealed.resize(common::b64_decode({Bytes(text), text.size()}, sealed.data()));
    const std::optional<std::string> key = ReadKey();
    // A shorter text would make the subtraction below wrap around. Exactly 28 bytes are an empty
    // secret.
    if (!key || sealed.size() < kHeaderSize)
        return std::nullopt;
    std::string secret(sealed.size() - kHeaderSize, '\0');
    Cipher cipher(*key);
    if (mbedtls_gcm_auth_decrypt(&cipher.context, secret.size(), sealed.data(), kNonceSize, nullptr, 0,
                                 sealed.data() + kNonceSize, kTagSize, sealed.data() + kHeaderSize, Bytes(secret)) != 0)
        return std::nullopt;
    return secret;
}

} // namespace platform
