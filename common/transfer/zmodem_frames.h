// How ZMODEM puts headers and data subpackets on the wire: its constants, the ZDLE escaping and the coding of the
// three header forms. The board's side and the PC's side both send through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace common::zmodem {

inline constexpr std::uint8_t kZpad = '*';
inline constexpr std::uint8_t kZdle = 0x18; // the same byte as CAN
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kXon = 0x11;
inline constexpr std::uint8_t kXoff = 0x13;

// The byte behind ZDLE that names a header's form.
inline constexpr std::uint8_t kBinary16 = 'A';
inline constexpr std::uint8_t kHex = 'B';
inline constexpr std::uint8_t kBinary32 = 'C';

// Escaped stand-ins for the two bytes that XOR 0x40 cannot reach.
inline constexpr std::uint8_t kRubOut = 'l'; // 0x7F
inline constexpr std::uint8_t kRubOutHigh = 'm'; // 0xFF

enum FrameType : std::uint8_t {
    ZRQINIT = 0,
    ZRINIT = 1,
    ZSINIT = 2,
    ZACK = 3,
    ZFILE = 4,
    ZSKIP = 5,
    ZNAK = 6,
    ZABORT = 7,
    ZFIN = 8,
    ZRPOS = 9,
    ZDATA = 10,
    ZEOF = 11,
    ZFERR = 12,
};

// How a data subpacket ends, and what the sender expects then.
enum FrameEnd : std::uint8_t {
    ZCRCE = 'h', // end of frame, a header follows
    ZCRCG = 'i', // the frame goes on, no answer
    ZCRCQ = 'j', // the frame goes on, ZACK expected
    ZCRCW = 'k', // end of frame, ZACK expected
};

// Capability flags of ZRINIT's fourth byte.
inline constexpr std::uint8_t kCanFullDuplex = 0x01;
inline constexpr std::uint8_t kCanCrc32 = 0x20;
inline constexpr std::uint8_t kEscapeControls = 0x40;

// The four bytes of a header that carry a position, little-endian.
std::uint32_t PositionOf(const std::uint8_t bytes[4]);
void PutPosition(std::uint8_t bytes[4], std::uint32_t position);

inline constexpr std::size_t kMaxHeaderBytes = 24;
// A subpacket of `length` data bytes needs at most this much room.
constexpr std::size_t MaxSubpacketBytes(std::size_t length) { return 2 * (length + 1 + 4) + 2; }

// Writes frames into a buffer that the caller sends. It remembers the last byte sent, which decides whether a CR is
// escaped, so one writer should serve a whole session.
class FrameWriter {
public:
    // `escape_every_cr` escapes CR wherever it stands, not only behind '@' as the protocol asks.
    explicit FrameWriter(bool escape_controls = false, bool escape_every_cr = false)
        : escape_controls_(escape_controls), escape_every_cr_(escape_every_cr)
    {
    }

    void SetEscapeControls(bool on) { escape_controls_ = on; }

    // Each returns the number of bytes written to `out`.
    std::size_t HexHeader(std::uint8_t* out, std::uint8_t type, const std::uint8_t data[4]);
    std::size_t BinaryHeader(std::uint8_t* out, std::uint8_t type, const std::uint8_t data[4], bool crc32);
    std::size_t Subpacket(std::uint8_t* out, std::span<const std::uint8_t> data, FrameEnd end, bool crc32);

    // One byte as a binary frame carries it: itself, or ZDLE and the byte XOR 0x40.
    std::size_t PutEscaped(std::uint8_t* out, std::uint8_t byte);

private:
    std::size_t PutCrc(std::uint8_t* out, std::uint32_t crc, bool crc32);

    bool escape_controls_;
    bool escape_every_cr_;
    std::uint8_t last_sent_ = 0;
};

// The byte that an escaped byte stands for.
std::uint8_t Unescape(std::uint8_t byte);

} // namespace common::zmodem
