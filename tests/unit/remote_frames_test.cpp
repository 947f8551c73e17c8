#include "common/ir/remote_frames.h"

#include <gtest/gtest.h>
#include <vector>

namespace common {
namespace {

TEST(RemoteFrames, SonyAndNecFramesNameTheirDeviceAndKey)
{
    // Sony: 7 command bits, then the device, then the extension of a 20-bit frame.
    EXPECT_EQ(DecodeSony(0x15 << 7 | 0x2A, 12), (RemoteCode{0x15, 0x2A}));
    EXPECT_EQ(DecodeSony(0xAB << 12 | 0x15 << 7 | 0x2A, 20), (RemoteCode{0x15, 0xAB << 7 | 0x2A}));
    EXPECT_FALSE(DecodeSony(0x2A, 13));

    EXPECT_EQ(DecodeNec(0x12ED40BF), (RemoteCode{0x12, 0x40}));
    EXPECT_EQ(DecodeNec(0x123440BF), (RemoteCode{0x1234, 0x40}));
    EXPECT_EQ(NecBitsToKeep(0x12ED40BF), 0x001240BFu);
    EXPECT_EQ(NecBitsToKeep(0x123440BF), 0x123440BFu);
}

// The milliseconds at which a frame counts, for frames that arrive every `period` ms.
std::vector<int> CountedFrames(int period, int until)
{
    RemoteRepeatFilter filter;
    for (int ms = 0; ms < 1000; ++ms)
        filter.Tick(); // the receiver has listened for a while
    std::vector<int> counted;
    for (int ms = 0; ms < until; ++ms) {
        if (ms % period != 0)
            filter.Tick();
        else if (filter.Accept())
            counted.push_back(ms);
    }
    return counted;
}

TEST(RemoteFrames, AHeldKeyRepeatsAfter900MsAndThenEvery250)
{
    EXPECT_EQ(CountedFrames(108, 1800), (std::vector<int>{0, 972, 1188, 1404, 1728}));
    // A gap of more than 150 ms makes every frame a new press.
    EXPECT_EQ(CountedFrames(160, 500), (std::vector<int>{0, 160, 320, 480}));
}

} // namespace
} // namespace common
