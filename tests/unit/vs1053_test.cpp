// The VS1053 driver against a small fake of the chip: a register file behind the control interface, a DREQ line and
// a recorder of what reaches the data interface.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "firmware/sound/vs1053_driver.h"

namespace fw {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// Stands in for the chip on the driver's bus. The selected interface decides what a transferred
// byte means: on the data side it is recorded, on the control side it extends a command that reads
// or writes `registers`, and with neither selected it is ignored.
class FakeCodec final : public CodecBus {
public:
    void SelectControl(bool on) override
    {
        control_ = on;
        // Selecting and releasing both drop the collected bytes, so each command must fit within
        // one selection.
        command_.clear();
    }
    void SelectData(bool on) override
    {
        data_ = on;
        if (on)
            pieces.emplace_back();
    }
    // Only putting the chip into reset counts, not releasing it.
    void Reset(bool on) override { resets += on; }
    bool DataRequest() override { return dreq; }
    void Open(uint32_t) override {}
    void Transfer(const uint8_t* out, uint8_t* in, size_t count) override
    {
        for (size_t i = 0; i < count; ++i)
            in[i] = Exchange(out[i]);
        if (data_)
            pieces.back().push_back(static_cast<int>(count));
    }
    bool Wait(uint32_t) override { return true; }

    std::array<uint16_t, 16> registers{};
    std::vector<uint8_t> data_bytes;
    std::vector<std::vector<int>> pieces; // the transfer sizes within each selection of the data interface
    bool dreq = true;
    bool stuck_bit = false; // a register bit that never reads back
    int resets = 0;

private:
    uint8_t Exchange(uint8_t byte)
    {
        if (data_) {
            data_bytes.push_back(byte);
            return 0;
        }
        if (!control_)
            return 0;
        command_.push_back(byte);
        // A write is complete at its fourth byte: 0x02, register, high half, low half.
        if (command_.size() == 4 && command_[0] == 0x02)
            registers[command_[1] & 15] = static_cast<uint16_t>(command_[2] << 8 | command_[3]);
        if (command_.size() >= 3 && command_[0] == 0x03) {
            uint16_t value = registers[command_[1] & 15];
            if (stuck_bit)
                value &= ~uint16_t{0x0100};
            // A read answers while the third and fourth bytes are clocked, high half first.
            return static_cast<uint8_t>(command_.size() == 3 ? value >> 8 : value);
        }
        return 0;
    }

    bool control_ = false;
    bool data_ = false;
    std::vector<uint8_t> command_;
};

TEST(Vs1053, StartsOnlyWhenTheChipAnswers)
{
    FakeCodec chip;
    Vs1053 codec(chip);
    EXPECT_EQ(codec.Start(), CodecFault::None);
    // 0xAC45 is 44,100 with bit 0 set, which marks stereo in this register.
    EXPECT_EQ(chip.registers[static_cast<int>(Sci::AudioData)], 0xAC45);
    EXPECT_EQ(chip.registers[static_cast<int>(Sci::Mode)], 0x4802);
    EXPECT_EQ(chip.resets, 1);

    chip.stuck_bit = true;
    EXPECT_EQ(codec.Start(), CodecFault::ReadFailure);
    chip.dreq = false;
    // The bit is still stuck here, so a missing DREQ must be reported ahead of a failed read.
    EXPECT_EQ(codec.Start(), CodecFault::NotInstalled);
}

TEST(Vs1053, VolumesBecomeAttenuationWithSilenceForZero)
{
    FakeCodec chip;
    Vs1053 codec(chip);
    // The left side takes the high byte. Full volume gives 0x14 and half gives 0x3C, and both 1
    // and 0 end at 0xFE.
    const struct {
        int left, right;
        uint16_t word;
    } kCases[] = {{100, 100, 0x1414}, {50, 0, 0x3CFE}, {1, 1, 0xFEFE}, {0, 100, 0xFE14}};
    for (const auto& [left, right, word] : kCases) {
        codec.setVolumes(left, right);
        EXPECT_EQ(chip.registers[static_cast<int>(Sci::Volume)], word) << left << ", " << right;
    }
}

TEST(Vs1053, MidiMessagesGoAsPairsAndProgramChangesHaveOneDataByte)
{
    FakeCodec chip;
    Vs1053 codec(chip);
    // The 9 must not reach the chip, since a program change takes only the 5. A zero goes before
    // every MIDI byte.
    codec.talkMIDI(0xC0, 5, 9);
    EXPECT_THAT(chip.data_bytes, ElementsAre(0, 0xC0, 0, 5));
    chip.data_bytes.clear();
    codec.noteOn(2, 60, 127);
    EXPECT_THAT(chip.data_bytes, ElementsAre(0, 0x92, 0, 60, 0, 127));
}

TEST(Vs1053, DataGoesInPiecesOf32Bytes)
{
    FakeCodec chip;
    Vs1053 codec(chip);
    uint8_t header[44];
    MakeWavHeader(header, 22'050);
    codec.sdi_send_buffer(header, sizeof header);
    ASSERT_EQ(chip.pieces.size(), 1u);
    // All 44 bytes go within one selection, as 32 and then the remaining 12.
    EXPECT_THAT(chip.pieces[0], ElementsAre(32, 12));
    EXPECT_THAT(std::vector<uint8_t>(chip.data_bytes.begin() + 24, chip.data_bytes.begin() + 32),
                ElementsAre(0x22, 0x56, 0, 0, 0x88, 0x58, 1, 0))
        << "22,050 Hz and 88,200 bytes a second";
}

TEST(Vs1053, StreamOffsetsStayInsideTheRing)
{
    std::array<uint8_t, 64> ring;
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = static_cast<uint8_t>(i);
    std::array<uint8_t, 4> piece{};

    int64_t read = 62;
    // From 62 to a write offset of 10 there are 12 bytes across the ring's end, enough for a piece
    // of 4. The read offset then wraps to 2.
    EXPECT_TRUE(TakeStreamPiece(ring, read, 10, piece));
    EXPECT_THAT(piece, ElementsAre(62, 63, 0, 1));
    EXPECT_EQ(read, 2);

    // Offsets that a program got wrong are taken modulo the size.
    read = -3;
    // Here -3 becomes 61 and 64,020 becomes 20, so 23 bytes wait.
    EXPECT_TRUE(TakeStreamPiece(ring, read, 64 * 1000 + 20, piece));
    EXPECT_THAT(piece, ElementsAre(61, 62, 63, 0));
    read = 1'000'000'007;
    // The offsets reduce to 7 and 9, leaving two bytes for a piece of four.
    EXPECT_FALSE(TakeStreamPiece(ring, read, 1'000'000'009, piece)) << "no more than a piece waits";
    // An empty ring has to be refused before any modulo by its size.
    EXPECT_FALSE(TakeStreamPiece({}, read, 9, piece));
}

} // namespace
} // namespace fw
