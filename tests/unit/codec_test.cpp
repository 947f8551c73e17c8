/*
 * Checks the CRC, Base64 and AES-128 codecs against known answers, given as text or hex and turned
 * into bytes by the helpers. CRC is also compared with itself, in one run and in pieces. Base64
 * and AES go both ways in one buffer, so each decoding starts from what the encoding left there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codec/aes128.h"
#include "common/codec/base64.h"
#include "common/codec/crc.h"

namespace common {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes FromText(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Takes two digits at a time, so "2b7e" gives the bytes 0x2B and 0x7E. The digits must come in
// pairs.
Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        bytes.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// Needs 32 digits for the 16 bytes of a block; the copy itself does not check the length.
AesBlock BlockFromHex(const std::string& hex)
{
    AesBlock block;
    std::ranges::copy(FromHex(hex), block.begin());
    return block;
}

TEST(Crc, GivesThePublishedCheckValues)
{
    const Bytes digits = FromText("123456789");
    EXPECT_EQ(CrcOf(kCrc8, digits), 0xF4u);
    EXPECT_EQ(CrcOf(kCrc16, digits), 0x31C3u);
    // Twelve bits fill no whole number of bytes, and the two flags differ, so neither can stand in
    // for the other.
    EXPECT_EQ(CrcOf({12, 0x80F, 0, 0, false, true}, digits), 0xDAFu);
    EXPECT_EQ(CrcOf({32, kCrc32.polynomial, UINT32_MAX, UINT32_MAX, true, true}, digits), 0xCBF43926u);
}

// A long run goes by a table of steps, short pieces bit by bit: both must give one answer, whatever the model.
TEST(Crc, ALongRunAgreesWithTheSamePiecesAddedAFewAtATime)
{
    Bytes data(5000);
    // Cut to a byte, i * 131 alone would repeat every 256 bytes; the shifted index adds one more
    // every 128.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 131 + (i >> 7));
    const CrcModel models[] = {kCrc8,
                               kCrc16,
                               {12, 0x80F, 0, 0, false, true},
                               {12, 0x80F, 0x123, 0, true, false},
                               {16, 0x8005, 0, 0, true, true},
                               {32, kCrc32.polynomial, UINT32_MAX, UINT32_MAX, true, true},
                               {24, 0x864CFB, 0xB704CE}};
    for (const CrcModel& model : models) {
        Crc pieces(model);
        // 5000 is 714 * 7 + 2, so the last piece has 2 bytes and the minimum keeps subspan within
        // the data.
        for (size_t at = 0; at < data.size(); at += 7)
            pieces.Add(std::span(data).subspan(at, std::min<size_t>(7, data.size() - at)));
        EXPECT_EQ(CrcOf(model, data), pieces.Value()) << model.width << " bits";
    }
    // The loop shows only that both ways agree, so the 24-bit model is held to a known value here.
    EXPECT_EQ(CrcOf({24, 0x864CFB, 0xB704CE}, FromText("123456789")), 0x21CF02u);
}

TEST(Base64, RoundTripsInPlace)
{
    // One byte over a multiple of three gives two padding signs, two bytes give one, and "foobar"
    // gives none. The bytes FB FF FE split into 62, 63, 63, 62, which reach both + and /.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xFE!", "+//+IQ=="}};
    for (const auto& [plain, encoded] : cases) {
        Bytes buffer = FromText(plain);
        // The text outgrows its input, "f" going from 1 byte to 4, so the room must be there
        // before encoding in place. The next resize cuts the buffer to the length actually
        // written.
        buffer.resize(b64e_size(plain.size()));
        buffer.resize(b64_encode({buffer.data(), plain.size()}, buffer.data()));
        EXPECT_EQ(buffer, FromText(encoded));
        buffer.resize(b64_decode(buffer, buffer.data()));
        EXPECT_EQ(buffer, FromText(plain));
    }
}

// The first two blocks of the examples in NIST SP 800-38A.
TEST(Aes128, MatchesTheStandardsVectors)
{
    const AesBlock key = BlockFromHex("2b7e151628aed2a6abf7158809cf4f3c");
    // Two blocks, because chaining and counting show only from the second on. The Ctr vector ends
    // in feff, so the next counter ends in ff00 and the step has to carry.
    const Bytes plain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    const struct {
        AesMode mode;
        const char* vector;
        const char* cipher;
    } cases[] = {
        {AesMode::Ecb, "00000000000000000000000000000000",
         "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"},
        {AesMode::Cbc, "000102030405060708090a0b0c0d0e0f",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"},
        {AesMode::Ctr, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
         "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"},
    };
    for (const auto& [mode, vector, cipher] : cases) {
        Bytes data = plain;
        Aes128(AesDirection::Encrypt, mode, key, BlockFromHex(vector), data);
        EXPECT_EQ(data, FromHex(cipher));
        // The vector is built anew from its text, so decryption starts from the same one as
        // encryption did.
        Aes128(AesDirection::Decrypt, mode, key, BlockFromHex(vector), data);
        EXPECT_EQ(data, plain);
    }
}

} // namespace
} // namespace common
