/*
 * Runs the two cipher and encoding forms of LONGSTRING, and gives other code the same conversions
 * on plain byte vectors. The statement parses keywords and arguments, turns the long string's
 * characters into bytes, calls one converter, and stores the bytes back as characters. The
 * converters keep no state and touch no interpreter variables; the AES one reports wrong lengths
 * by raising an interpreter error and returning nothing. Since the text is copied out first and
 * stored last, a failed conversion leaves the output array alone.
 */
#include "host/interpreter/functions/long_string_cipher.h"

#include "common/codec/aes128.h"
#include "common/codec/base64.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/variables/array_arguments.h"
#include "host/interpreter/core/variables/long_strings.h"

#include <algorithm>
#include <random>

namespace host {
namespace {

constexpr size_t kBlock = common::kAesBlockSize;

// Reads exactly 16 bytes from the pointer without a length check, so callers must have checked the
// size first.
common::AesBlock BlockOf(const uint8_t* bytes)
{
    common::AesBlock block;
    std::copy_n(bytes, kBlock, block.begin());
    return block;
}

std::string_view ModeWord(AesChoice mode)
{
    return mode == AesChoice::Cbc ? "CBC" : mode == AesChoice::Ctr ? "CTR" : "ECB";
}

std::vector<uint8_t> RandomIv()
{
    // Each byte is the low eight bits of its own draw from the system source; nothing is seeded or
    // kept between calls.
    std::random_device source;
    std::vector<uint8_t> iv(kBlock);
    for (uint8_t& byte : iv)
        byte = static_cast<uint8_t>(source());
    return iv;
}

std::vector<uint8_t> BytesOfText(std::u16string_view text)
{
    std::vector<uint8_t> bytes(text.size());
    // One byte per character, keeping only the low eight bits: character 0x141 becomes 0x41.
    std::ranges::transform(text, bytes.begin(), [](char16_t c) { return static_cast<uint8_t>(c & 0xFF); });
    return bytes;
}

std::u16string TextOfBytes(const std::vector<uint8_t>& bytes)
{
    // The inverse of BytesOfText for values 0 to 255. The elements are unsigned, so byte 0xFF
    // becomes character 0x00FF.
    return {bytes.begin(), bytes.end()};
}

} // namespace

std::optional<std::vector<uint8_t>> RunAes128(bool encrypt, AesChoice mode, const std::vector<uint8_t>& key,
                                              const std::vector<uint8_t>& input, const std::vector<uint8_t>& iv,
                                              bool iv_given)
{
    // The checks run in order and stop at the first failure, so one error is raised. The block
    // copies below rely on these lengths.
    if (!Require(key.size() == kBlock,
                 "AES128: the key must be 16 bytes (128 bits), not " + std::to_string(key.size())) ||
        !Require(!input.empty() && input.size() % kBlock == 0, "AES128: the input must be a multiple of 16 bytes long "
                                                               "(it is " +
                                                                   std::to_string(input.size()) + ")") ||
        !Require(!iv_given || iv.size() == kBlock, "AES128: the IV must be 16 bytes, not " + std::to_string(iv.size())))
        return {};
    const bool chained = mode != AesChoice::Ecb;
    // The input is already a multiple of 16, so this refuses just the 16 byte case, an IV with no
    // data behind it.
    if (!encrypt && chained &&
        !Require(input.size() >= 2 * kBlock,
                 "AES128: " + std::string(ModeWord(mode)) + " decryption needs the 16 byte IV followed by the data"))
        return {};
    const auto common_mode = mode == AesChoice::Cbc   ? common::AesMode::Cbc
                             : mode == AesChoice::Ctr ? common::AesMode::Ctr
                                                      : common::AesMode::Ecb;
    std::vector<uint8_t> output;
    common::AesBlock vector{};
    if (chained && encrypt) {
        // The IV is the cipher's start value and also goes out in front, so 32 input bytes give 48
        // output bytes and decryption can find it again.
        const std::vector<uint8_t> start = iv_given ? iv : RandomIv();
        vector = BlockOf(start.data());
        output = start;
        output.insert(output.end(), input.begin(), input.end());
    } else if (chained) {
        // Decryption takes the IV off the front, so 48 input bytes leave 32 in the output. An IV
        // passed by the caller is not used here.
        vector = BlockOf(input.data());
        output.assign(input.begin() + kBlock, input.end());
    } else {
        output = input;
    }
    // Encryption must skip the IV it has just put in front, which stays readable. In the other
    // cases the output holds data alone and starts at 0.
    const size_t data_start = chained && encrypt ? kBlock : 0;
    // The cipher works in place on the output. For ECB the vector is still all zeros.
    common::Aes128(encrypt ? common::AesDirection::Encrypt : common::AesDirection::Decrypt, common_mode,
                   BlockOf(key.data()), vector, std::span(output).subspan(data_start));
    return output;
}

std::vector<uint8_t> ConvertBase64Bytes(bool encode, const std::vector<uint8_t>& input)
{
    if (encode) {
        std::vector<uint8_t> text(common::b64e_size(input.size()));
        // The buffer is sized by the estimate and then cut to the count the encoder returns;
        // decoding below does the same.
        text.resize(common::b64_encode(input, text.data()));
        return text;
    }
    std::vector<uint8_t> text;
    // The decoder gets a cleaned copy: tabs and line ends are dropped and the "-" and "_" alphabet
    // is mapped to "+" and "/". Anything else, spaces and "=" included, goes through unchanged.
    for (const uint8_t c : input) {
        if (c == '\t' || c == '\n' || c == '\r')
            continue;
        text.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
    }
    std::vector<uint8_t> bytes(common::b64d_size(text.size()));
    bytes.resize(common::b64_decode(text, bytes.data()));
    return bytes;
}

void StmtLongStringCipher(std::string_view kind)
{
    // Any kind other than AES128 is handled as BASE64, so the caller must pass one of the two.
    const bool is_aes = kind == "AES128";
    const std::string_view usage =
        is_aes ? "Use LONGSTRING AES128 ENCRYPT | DECRYPT CBC | ECB | CTR key, in%(), out%() [, iv]"
               : "Use LONGSTRING BASE64 ENCODE | DECODE in%(), out%()";
    const bool forward = AcceptKeyword(is_aes ? "ENCRYPT" : "ENCODE");
    if (!Require(forward || AcceptKeyword(is_aes ? "DECRYPT" : "DECODE"), usage))
        return;
    AesChoice mode = AesChoice::Ecb;
    std::vector<uint8_t> key;
    if (is_aes) {
        if (AcceptKeyword("CBC"))
            mode = AesChoice::Cbc;
        else if (AcceptKeyword("CTR"))
            mode = AesChoice::Ctr;
        else if (!Require(AcceptKeyword("ECB"), usage))
            return;
        // The comma after the mode word is optional: both "CBC key" and "CBC, key" are read.
        AcceptText(",");
        if (ScanByteDataArg(key) == ByteData::Failed || !ExpectCommaOrError(usage))
            return;
    } else {
        AcceptText(",");
    }
    const ArrayRef input = CheckLongStringArray();
    const std::vector<uint8_t> bytes = BytesOfText(GetLongStringText(input));
    if (!input || !ExpectCommaOrError(usage))
        return;
    const ArrayRef output = CheckLongStringArray();
    std::vector<uint8_t> iv;
    // The IV is looked for only after a valid output array, and only for AES. With ECB it is still
    // checked for length but has no effect.
    const bool iv_given = is_aes && output && AcceptText(",");
    if ((iv_given && ScanByteDataArg(iv) == ByteData::Failed) || !output || !ExpectStatementEnd())
        return;
    if (!is_aes)
        return StoreLongString(output, TextOfBytes(ConvertBase64Bytes(forward, bytes)));
    // An empty result means RunAes128 has already raised the error, so there is nothing more to
    // report.
    if (const std::optional<std::vector<uint8_t>> result = RunAes128(forward, mode, key, bytes, iv, iv_given))
        StoreLongString(output, TextOfBytes(*result));
}

} // namespace host
