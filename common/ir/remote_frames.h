// What a remote control's infra-red frame means, once a receiver has collected its bits, and which of the frames of a
// held key count as key presses. Both engines' receivers deliver codes by these rules.
#pragma once

#include <cstdint>
#include <optional>

namespace common {

struct RemoteCode {
    int device;
    int command;

    bool operator==(const RemoteCode&) const = default;
};

// A Sony frame of 12, 15 or 20 bits, bit n being the nth received: a 5-bit device in bits 7-11 and a 7-bit command,
// with the 8 further bits of a 20-bit frame above it. Other lengths mean nothing.
std::optional<RemoteCode> DecodeSony(uint32_t bits, int count);

// A 32-bit NEC frame, the first bit received in bit 31: device, its complement or a second device byte, command. A
// frame whose second byte is the complement of the first names an 8-bit device, else the two bytes are a 16-bit one.
RemoteCode DecodeNec(uint32_t bits);

// The same frame as a receiver keeps it to repeat its code: an 8-bit device alone in bits 16-23.
uint32_t NecBitsToKeep(uint32_t bits);

// A held key sends its frame again and again. The first frame of a press counts at once, the first one after 900 ms
// counts again, and then one every 250 ms; a gap of more than 150 ms between frames ends the press.
class RemoteRepeatFilter {
public:
    static constexpr int kPressEndsMs = 150;
    static constexpr int kFirstRepeatMs = 900;
    static constexpr int kRepeatMs = 250;

    // Milliseconds without a complete frame.
    void Tick(int ms = 1) { ms_ += ms; }
    // A complete frame arrives in this millisecond, which it uses up: true when it counts as a key press.
    bool Accept();

private:
    int ms_ = 0;      // since the first frame of the press
    int ends_at_ = 0; // when the press is over without another frame
    int next_ms_ = 0; // the next frame after this counts
};

} // namespace common
