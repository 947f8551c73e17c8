/*
 * Checks the datagrams that write a TMC22xx driver's registers and the register values worked out
 * from a motor setup. A second, bitwise checksum confirms the one in the datagrams, while setups
 * outside the chip's limits must give no registers at all.
 */
#include <gtest/gtest.h>

#include "common/board/tmc22xx.h"

namespace common {
namespace {

// The driver's own description of its check, bit by bit.
uint8_t CrcByTheBook(const uint8_t* bytes, int count)
{
    uint8_t crc = 0;
    for (int n = 0; n < count; ++n) {
        uint8_t byte = bytes[n];
        // Data bits enter lowest first but the remainder shifts out at the top, so bit 7 of `crc`
        // is compared with bit 0 of `byte`.
        for (int bit = 0; bit < 8; ++bit, byte >>= 1)
            crc = ((crc >> 7) ^ (byte & 1)) ? static_cast<uint8_t>(crc << 1 ^ 0x07) : static_cast<uint8_t>(crc << 1);
    }
    return crc;
}

TEST(Tmc22xx, DatagramsCarryAddressValueAndCheck)
{
    // After the sync byte and the address comes the register with its top bit set for a write,
    // then the value, highest byte first.
    EXPECT_EQ(TmcWriteDatagram(0, kTmcGconf, 0x1C0), (TmcDatagram{0x05, 0x00, 0x80, 0x00, 0x00, 0x01, 0xC0, 0xF6}));
    const TmcDatagram datagram = TmcWriteDatagram(6, kTmcChopconf, 0x12345678);
    EXPECT_EQ(datagram[0], 0x05);
    EXPECT_EQ(datagram[1], 2) << "the node address has two bits";
    EXPECT_EQ(datagram[2], 0xEC);
    EXPECT_EQ(datagram[3], 0x12);
    EXPECT_EQ(datagram[6], 0x78);
    EXPECT_EQ(datagram[7], CrcByTheBook(datagram.data(), 7));
    for (const uint32_t value : {0u, 1u, 0x80000u, 0xFFFFFFFFu}) {
        const TmcDatagram other = TmcWriteDatagram(1, kTmcSgthrs, value);
        EXPECT_EQ(other[7], CrcByTheBook(other.data(), 7)) << value;
    }
}

TEST(Tmc22xx, CurrentsPickTheRangeAndScale)
{
    struct Case {
        double milliamps;
        int hold;
        int irun, ihold;
        bool vsense;
    };
    // The hold scale is a percentage of the run scale, rounded down: 30% of 26 gives 7, and 50% of
    // 1 gives 0. At 2000 mA the run scale is at its five-bit top, 31.
    for (const Case c : {Case{800, 50, 25, 12, true}, Case{1500, 30, 26, 7, false}, Case{2000, 100, 31, 31, false},
                         Case{50, 50, 1, 0, true}}) {
        const auto registers = TmcSetupRegisters({2209, 1, c.milliamps, c.hold, 16, 0.11, true});
        ASSERT_TRUE(registers) << c.milliamps;
        EXPECT_EQ(TmcIrun((*registers)[1].value), c.irun) << c.milliamps;
        EXPECT_EQ(TmcIhold((*registers)[1].value), c.ihold) << c.milliamps;
        EXPECT_EQ(((*registers)[3].value >> 17 & 1) != 0, c.vsense) << c.milliamps;
    }
    const auto registers = TmcSetupRegisters({2208, 0, 800, 50, 256, 0.11, false});
    ASSERT_TRUE(registers);
    EXPECT_EQ((*registers)[0].value, 0x1C4u);
    EXPECT_EQ((*registers)[3].value >> 24 & 15, 0u) << "256 microsteps";
    EXPECT_EQ((*registers)[2].value, 20u);
}

TEST(Tmc22xx, RefusesWhatTheChipCannotTake)
{
    // Each setup breaks one limit. Address 1 is refused for a 2208 though a 2209 takes it, and 12
    // microsteps is no power of two.
    for (const TmcSetup setup : {TmcSetup{2210, 0, 800}, TmcSetup{2208, 1, 800}, TmcSetup{2209, 4, 800},
                                 TmcSetup{2209, 0, 0}, TmcSetup{2209, 0, 800, 101}, TmcSetup{2209, 0, 800, 50, 12},
                                 TmcSetup{2209, 0, 800, 50, 16, 0}})
        EXPECT_FALSE(TmcSetupRegisters(setup)) << setup.chip << " " << setup.address << " " << setup.microsteps;
}

} // namespace
} // namespace common
