/*
 * Runs SdCard against a simulated card on the SPI bus. SdCard exchanges bytes with FakeCard, which
 * gathers them into commands or data blocks, obeys each one when it is complete and queues the
 * answer for later exchanges. The tests then compare what was stored, under which address, and
 * what is read back. The card type decides which commands the fake accepts and whether addresses
 * count bytes or sectors.
 */
#include "common/sd/sd_card.h"

#include <deque>
#include <gmock/gmock.h>
#include <map>
#include <vector>

namespace common {
namespace {

// A card that answers just enough of the protocol. It stores blocks under the address that it was sent.
class FakeCard final : public SdBus {
public:
    explicit FakeCard(SdCardType type) : type_(type) {}

    int polls_until_ready = 2;
    std::map<uint32_t, std::vector<uint8_t>> blocks;

    void SetFast(bool) override {}
    void SetSelected(bool selected) override { selected_ = selected; }
    void Pause(int) override {}
    // Each question moves the clock on by one, so timeouts run out without real waiting.
    uint64_t Milliseconds() override { return ++clock_; }

    uint8_t Exchange(uint8_t byte) override
    {
        // The outgoing byte is chosen before the incoming one is taken, so an answer begins one
        // exchange after the command's last byte.
        uint8_t out = 0xFF;
        if (selected_ && !answer_.empty()) {
            out = answer_.front();
            answer_.pop_front();
        }
        // 0xFF between messages is only the host clocking out an answer; inside a message it is
        // data and must be kept.
        if (selected_ && (!received_.empty() || byte != 0xFF))
            Take(byte);
        return out;
    }

private:
    uint32_t Step() const { return type_ == SdCardType::SdBlockAddressed ? 1 : kSdSectorSize; }

    void Take(uint8_t byte)
    {
        received_.push_back(byte);
        const bool is_command = received_[0] < 0x80;
        // A command has six bytes, a data block its token, the sector and two checksum bytes. The
        // token 0xFD ends a multiple write and stands alone.
        if (received_.size() < (is_command ? 6 : received_[0] == 0xFD ? 1 : kSdSectorSize + 3))
            return;
        if (is_command) {
            Obey(received_[0] & 0x3F, received_[1] << 24 | received_[2] << 16 | received_[3] << 8 | received_[4]);
        } else if (received_[0] != 0xFD) {
            blocks[address_].assign(received_.begin() + 1, received_.end() - 2);
            address_ += Step();
            answer_ = {0xE5, 0, 0}; // accepted, then busy for a while
        }
        received_.clear();
    }

    // Appends, so the block follows the response byte that Obey has already queued: a gap, the
    // start token 0xFE, the data and two checksum bytes.
    void QueueBlock(const std::vector<uint8_t>& data)
    {
        answer_.insert(answer_.end(), {0xFF, 0xFE});
        answer_.insert(answer_.end(), data.begin(), data.end());
        answer_.insert(answer_.end(), {0, 0});
    }

    void Obey(int command, uint32_t argument)
    {
        constexpr uint8_t kIllegal = 5;
        const bool version2 = type_ >= SdCardType::SdVersion2;
        answer_ = {0};
        switch (command) {
        case 0: answer_ = {1}; break;
        case 8: answer_ = version2 ? std::deque<uint8_t>{1, 0, 0, 0x01, 0xAA} : std::deque{kIllegal}; break;
        case 55: answer_[0] = type_ == SdCardType::Mmc ? kIllegal : 0; break;
        case 1:
        // Answers 1, still idle, until the count runs out: with 2 the first poll gets 1 and the
        // second 0.
        case 41: answer_[0] = --polls_until_ready > 0; break;
        case 58: answer_ = {0, static_cast<uint8_t>(Step() == 1 ? 0xC0 : 0x80), 0, 0, 0}; break;
        case 9: QueueBlock({0x40, 0, 0, 0, 0, 0, 0, 0, 0x3B, 0x37, 0, 0, 0, 0, 0, 0}); break;
        case 12: answer_ = {0xFF, 0}; break;
        case 17: QueueBlock(blocks[argument]); break;
        case 18:
            // Blocks are queued up to the first missing address; after that the host reads only
            // 0xFF.
            for (; blocks.contains(argument); argument += Step())
                QueueBlock(blocks[argument]);
            break;
        default: address_ = argument;
        }
    }

    SdCardType type_;
    bool selected_ = false;
    uint64_t clock_ = 0;
    uint32_t address_ = 0;
    std::vector<uint8_t> received_;
    std::deque<uint8_t> answer_;
};

// The result is the whole closing byte, the seven-bit checksum above a stop bit that is always
// set: 0x4A becomes 0x95.
TEST(SdCard, FramesEndInTheWellKnownChecksums)
{
    EXPECT_EQ(CRC7(std::vector<uint8_t>{0x40, 0, 0, 0, 0}), 0x95);
    EXPECT_EQ(CRC7(std::vector<uint8_t>{0x48, 0, 0, 0x01, 0xAA}), 0x87);
}

TEST(SdCard, EveryKindIsRecognisedAndAddressedItsOwnWay)
{
    using enum SdCardType;
    for (const SdCardType type : {Mmc, SdVersion1, SdVersion2, SdBlockAddressed}) {
        FakeCard fake(type);
        SdCard card(fake);
        ASSERT_TRUE(card.Initialise());
        EXPECT_EQ(card.CardType(), type);

        std::vector<uint8_t> written(3 * kSdSectorSize);
        // 7 * i repeats every 256 bytes; adding i / 256 makes the three sectors differ, so swapped
        // sectors are noticed.
        for (size_t i = 0; i < written.size(); ++i)
            written[i] = i * 7 + i / 256;
        ASSERT_TRUE(card.Write(2, std::span(written).first(kSdSectorSize)));
        ASSERT_TRUE(card.Write(3, std::span(written).subspan(kSdSectorSize)));
        // Sector 2 is sent as 2 to a block-addressed card and as 2 * 512 = 1024 to the others.
        EXPECT_EQ(fake.blocks.begin()->first, type == SdBlockAddressed ? 2u : 1024u);

        std::vector<uint8_t> read(written.size());
        ASSERT_TRUE(card.Read(2, read));
        EXPECT_EQ(read, written);
        // Only sectors 2 to 4 are stored, and this read asks for 3 to 5. The card must still
        // answer the size query afterwards.
        EXPECT_FALSE(card.Read(3, read)) << "the third sector never comes";
        EXPECT_EQ(card.SectorCount(), (0x3B37u + 1) * 1024);
    }
}

TEST(SdCard, ACardThatStaysIdleIsGivenUp)
{
    FakeCard fake(SdCardType::SdVersion2);
    fake.polls_until_ready = 1'000'000;
    SdCard card(fake);
    EXPECT_FALSE(card.Initialise());
    EXPECT_EQ(card.CardType(), SdCardType::None);
}

} // namespace
} // namespace common
