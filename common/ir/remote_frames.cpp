/*
 * Frames are unpacked by shifts and masks with no state between calls, while the repeat filter
 * keeps a millisecond clock that restarts with a new press.
 */
#include "common/ir/remote_frames.h"

namespace common {

std::optional<RemoteCode> DecodeSony(uint32_t bits, int count)
{
    constexpr uint32_t kCommandBits = 0x7F;
    constexpr uint32_t kDeviceBits = 0x1F;
    constexpr int kDeviceShift = 7;
    constexpr int kExtendedShift = 12;
    if (count != 12 && count != 15 && count != 20)
        return std::nullopt;
    // Bits from 12 up land directly above the 7-bit command: 0x1095 gives device 1 and command
    // 0x95.
    const auto command = static_cast<int>((bits & kCommandBits) | (bits >> kExtendedShift << kDeviceShift));
    return RemoteCode{static_cast<int>(bits >> kDeviceShift & kDeviceBits), command};
}

RemoteCode DecodeNec(uint32_t bits)
{
    const uint32_t device = bits >> 24;
    const uint32_t check = bits >> 16 & 0xFF;
    const auto command = static_cast<int>(bits >> 8 & 0xFF);
    const bool standard = device == (~check & 0xFF);
    return {static_cast<int>(standard ? device : device << 8 | check), command};
}

uint32_t NecBitsToKeep(uint32_t bits)
{
    const uint32_t device = bits >> 24;
    const bool standard = device == (~bits >> 16 & 0xFF);
    // 0x04FB08F7 is kept as 0x000408F7.
    return standard ? device << 16 | (bits & 0xFFFF) : bits;
}

bool RemoteRepeatFilter::Accept()
{
    if (ms_ > ends_at_) {
        ms_ = 0;
        // The shared step below adds 250, so a press that starts from 650 repeats after 900 ms,
        // then after 1150.
        next_ms_ = kFirstRepeatMs - kRepeatMs;
    }
    const bool counts = ms_ == 0 || ms_ > next_ms_;
    if (counts)
        next_ms_ += kRepeatMs;
    ends_at_ = ms_ + kPressEndsMs;
    ++ms_;
    return counts;
}

} // namespace common
