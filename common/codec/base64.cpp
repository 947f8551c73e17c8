/*
 * Converts between bytes and BASE64 text through 24-bit groups, three bytes to four digits.
 * Encoding runs backwards and decoding forwards, so either can work within one buffer.
 */
#include "common/codec/base64.h"

#include <algorithm>
#include <string_view>

namespace common {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kPadding = '=';

std::uint32_t DigitValue(std::uint8_t character)
{
    const std::size_t position = kAlphabet.find(static_cast<char>(character));
    // Padding is not in the alphabet either, so it adds zero bits here.
    return position == std::string_view::npos ? 0 : position;
}

} // namespace

std::size_t b64_encode(std::span<const std::uint8_t> bytes, std::uint8_t* out)
{
    const std::size_t size = b64e_size(bytes.size());
    // Last group first, so that the growing text never overwrites input that is still to be read.
    for (std::size_t group = size / 4; group-- > 0;) {
        // Only the last group can be short: 4 bytes give 2 groups, and group 1 has 4 - 3 = 1 byte
        // present, hence two digits and two paddings.
        const std::size_t present = std::min<std::size_t>(3, bytes.size() - group * 3);
        std::uint32_t bits = 0;
        for (std::size_t i = 0; i < 3; ++i)
            bits = bits << 8 | (i < present ? bytes[group * 3 + i] : 0);
        for (std::size_t i = 0; i < 4; ++i)
            out[group * 4 + i] = i <= present ? kAlphabet[bits >> (18 - 6 * i) & 63] : kPadding;
    }
    return size;
}

std::size_t b64_decode(std::span<const std::uint8_t> text, std::uint8_t* out)
{
    std::size_t written = 0;
    // Padding does not end the loop; groups after it are decoded too.
    for (; text.size() >= 4; text = text.subspan(4)) {
        std::uint32_t bits = 0;
        for (const std::uint8_t character : text.first(4))
            bits = bits << 6 | DigitValue(character);
        const bool has_second = text[2] != kPadding;
        const bool has_third = text[3] != kPadding;
        // The store keeps the low eight bits. "QQ==" gathers 0x410000, so this writes 0x41 and
        // both flags stop the rest.
        out[written++] = bits >> 16;
        if (has_second)
            out[written++] = bits >> 8;
        if (has_third)
            out[written++] = bits;
    }
    return written;
}

} // namespace common
