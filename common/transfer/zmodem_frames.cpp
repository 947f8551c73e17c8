/*
 * Encodes ZMODEM headers and data subpackets into a caller's buffer. Checks are computed over the
 * plain bytes, before escaping, so a receiver must unescape first and check afterwards. Hex
 * headers carry their fields as digits, while binary headers and subpackets send fields, data and
 * check bytes through PutEscaped. That method depends on the last byte written, so output has to
 * be sent in the order in which it was encoded.
 */
#include "common/transfer/zmodem_frames.h"

#include "common/transfer/checksums.h"

namespace common::zmodem {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

std::size_t PutHex(std::uint8_t* out, std::uint8_t byte)
{
    out[0] = static_cast<std::uint8_t>(kHexDigits[byte >> 4]);
    out[1] = static_cast<std::uint8_t>(kHexDigits[byte & 0x0F]);
    return 2;
}

bool AlwaysEscaped(std::uint8_t byte)
{
    // The mask drops bit 7, so 0x91 is escaped just as XON, 0x11, is.
    switch (byte & 0x7F) {
    case kZdle:
    case 0x10: // DLE
    case kXon:
    case kXoff: return true;
    default: return false;
    }
}

} // namespace

std::uint32_t PositionOf(const std::uint8_t bytes[4])
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

void PutPosition(std::uint8_t bytes[4], std::uint32_t position)
{
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(position >> (8 * i));
}

// Writes one or two bytes, so the caller must leave room for two.
std::size_t FrameWriter::PutEscaped(std::uint8_t* out, std::uint8_t byte)
{
    const bool is_cr = (byte & 0x7F) == '\r';
    // The last test matches 0x00 to 0x1F and 0x80 to 0x9F, the control characters with and without
    // bit 7.
    const bool escape = AlwaysEscaped(byte) || (is_cr && (escape_controls_ || escape_every_cr_ || (last_sent_ & 0x7F) == '@')) ||
                        (escape_controls_ && (byte & 0x60) == 0);
    if (!escape) {
        out[0] = last_sent_ = byte;
        return 1;
    }
    out[0] = kZdle;
    // What counts for the next CR is the byte on the wire, not the plain one: an escaped CR is
    // remembered as 'M'.
    out[1] = last_sent_ = byte ^ 0x40;
    return 2;
}

// CRC-32 goes out low byte first and CRC-16 high byte first, the orders for which a receiver's
// running check ends in its fixed value. Check bytes are escaped too, so the length varies: 2 to 4
// bytes, or 4 to 8.
std::size_t FrameWriter::PutCrc(std::uint8_t* out, std::uint32_t crc, bool crc32)
{
    std::size_t n = 0;
    if (crc32) {
        for (int i = 0; i < 4; ++i)
            n += PutEscaped(out + n, static_cast<std::uint8_t>(crc >> (8 * i)));
    } else {
        n += PutEscaped(out + n, static_cast<std::uint8_t>(crc >> 8));
        n += PutEscaped(out + n, static_cast<std::uint8_t>(crc));
    }
    return n;
}

std::size_t FrameWriter::HexHeader(std::uint8_t* out, std::uint8_t type, const std::uint8_t data[4])
{
    const std::uint8_t fields[5] = {type, data[0], data[1], data[2], data[3]};
    // A hex header has the 16-bit check whatever the binary frames use.
    const std::uint16_t crc = Crc16Xmodem(fields);
    std::size_t n = 0;
    out[n++] = kZpad;
    out[n++] = kZpad;
    out[n++] = kZdle;
    out[n++] = kHex;
    for (const std::uint8_t field : fields)
        n += PutHex(out + n, field);
    n += PutHex(out + n, static_cast<std::uint8_t>(crc >> 8));
    n += PutHex(out + n, static_cast<std::uint8_t>(crc));
    out[n++] = '\r';
    out[n++] = 0x8A; // LF with bit 7 set, as the protocol has it
    if (type != ZACK && type != ZFIN)
        out[n++] = kXon;
    last_sent_ = out[n - 1];
    return n;
}

std::size_t FrameWriter::BinaryHeader(std::uint8_t* out, std::uint8_t type, const std::uint8_t data[4], bool crc32)
{
    const std::uint8_t fields[5] = {type, data[0], data[1], data[2], data[3]};
    std::size_t n = 0;
    out[n++] = kZpad;
    out[n++] = kZdle;
    out[n++] = crc32 ? kBinary32 : kBinary16;
    last_sent_ = out[n - 1];
    for (const std::uint8_t field : fields)
        n += PutEscaped(out + n, field);
    const std::uint32_t crc = crc32 ? ~Crc32Update(kCrc32Initial, fields) : Crc16Xmodem(fields);
    return n + PutCrc(out + n, crc, crc32);
}

std::size_t FrameWriter::Subpacket(std::uint8_t* out, std::span<const std::uint8_t> data, FrameEnd end, bool crc32)
{
    std::size_t n = 0;
    for (const std::uint8_t byte : data)
        n += PutEscaped(out + n, byte);
    // No escaped data byte can look like this end mark: PutEscaped puts only 0x40 to 0x5F or 0xC0
    // to 0xDF behind ZDLE, and the marks are 0x68 to 0x6B.
    out[n++] = kZdle;
    out[n++] = last_sent_ = end;
    const std::uint8_t end_byte[1] = {end};
    // The check covers the data and then the end byte, but not the ZDLE between them.
    const std::uint32_t crc = crc32 ? ~Crc32Update(Crc32Update(kCrc32Initial, data), end_byte)
                                    : Crc16Xmodem(end_byte, Crc16Xmodem(data));
    return n + PutCrc(out + n, crc, crc32);
}

std::uint8_t Unescape(std::uint8_t byte)
{
    if (byte == kRubOut)
        return 0x7F;
    if (byte == kRubOutHigh)
        return 0xFF;
    return byte ^ 0x40;
}

} // namespace common::zmodem
