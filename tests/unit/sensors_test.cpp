// The simulated devices that both engines share.
#include <gtest/gtest.h>

#include "common/sensors/one_wire.h"
#include "common/sensors/spi_adc.h"

#include <vector>

namespace {

TEST(OneWire, TheCrcOfABlockFollowedByItsCrcIsZero)
{
    // The bus's published worked example: family 02, serial 1C B8 01 00 00 00, check byte A2.
    const std::vector<uint8_t> scratchpad = {0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00};
    const uint8_t crc = common::ComputeOneWireCrc8(scratchpad);
    EXPECT_EQ(crc, 0xA2);
    std::vector<uint8_t> checked = scratchpad;
    checked.push_back(crc);
    EXPECT_EQ(common::ComputeOneWireCrc8(checked), 0);

    const auto rom = common::SimulatedRomCode();
    EXPECT_EQ(rom[0], 0x28);
    EXPECT_EQ(rom[1], 'Q');
    EXPECT_EQ(common::ComputeOneWireCrc8(rom), 0);

    // A device search checks a ROM code a byte at a time as it reads it.
    uint8_t running = 0;
    for (const uint8_t byte : rom)
        running = common::OneWireCrc8Step(running, byte);
    EXPECT_EQ(running, 0);
}

TEST(SpiAdc, AnswersTheThreeByteConversation)
{
    common::SpiAdc adc;
    const auto converse = [&](uint8_t second) {
        return std::vector<int>{adc.Exchange(0x01, 0), adc.Exchange(second, 0), adc.Exchange(0x00, 0)};
    };
    EXPECT_EQ(converse(0x90), (std::vector<int>{0, 2, 0}));
    EXPECT_EQ(converse(0xF0), (std::vector<int>{0, 3, 0x7F}));
    EXPECT_EQ(converse(0x00), (std::vector<int>{0, 2, 0})) << "channel 0 starts at mid-scale";
    EXPECT_EQ(adc.Exchange(0x00, 0), 0) << "no start bit, no conversation";
    EXPECT_EQ(common::SpiAdcReading(0, 3141.59), 1012);
}

} // namespace
