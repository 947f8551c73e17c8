// AES-128 and Base64 over byte lists, for LONGSTRING AES128 and BASE64 and for MATH's own forms of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

enum class AesChoice { Ecb, Cbc, Ctr };

// AES-128 without padding. CBC and CTR encryption put the 16 bytes of the IV first (random ones when none is
// given); their decryption takes the IV from the first 16 input bytes. Nothing, with the error raised, when the key,
// the IV or the input has the wrong length.
std::optional<std::vector<uint8_t>> RunAes128(bool encrypt, AesChoice mode, const std::vector<uint8_t>& key,
                                              const std::vector<uint8_t>& input, const std::vector<uint8_t>& iv,
                                              bool iv_given);

// Standard Base64 with "=" padding and no line breaks. Decoding also takes "-" and "_", and skips line ends and tabs.
std::vector<uint8_t> ConvertBase64Bytes(bool encode, const std::vector<uint8_t>& input);

// LONGSTRING BASE64 ENCODE | DECODE in%(), out%() and
// LONGSTRING AES128 ENCRYPT | DECRYPT CBC | ECB | CTR key, in%(), out%() [, iv]; the scan position after the kind.
void StmtLongStringCipher(std::string_view kind);

} // namespace host
