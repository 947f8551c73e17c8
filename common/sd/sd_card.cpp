/*
 * Talks to an SD or MMC card over a byte-exchange bus, in the card's SPI mode. Initialise must
 * succeed first: it finds the card type, which then decides the bus speed, the form of addresses
 * and which commands are used. Sending a command selects the card and leaves it selected, so that
 * the rest of the answer or the data blocks can follow. The operations then release the card
 * through deselect, which hands their result on.
 */
#include "common/sd/sd_card.h"

namespace common {
namespace {

// A flag above the six-bit command number; send_cmd strips it before the number goes into the
// frame.
constexpr uint8_t kApplicationCommand = 0x80; // must follow ApplicationPrefix
constexpr uint8_t kNothing = 0xFF;            // an undriven line, and what is sent to clock a byte in
constexpr uint8_t kReady = 0;
constexpr uint8_t kIdle = 1;

constexpr uint8_t kBlockToken = 0xFE;
constexpr uint8_t kNextBlockToken = 0xFC;
constexpr uint8_t kStopToken = 0xFD;
constexpr uint8_t kDataAccepted = 0x05;

constexpr uint32_t kVoltageAndPattern = 0x1AA;
constexpr uint32_t kHighCapacity = 0x40000000;

constexpr int kStartLimitMs = 1000;
constexpr int kBusyLimitMs = 500;
constexpr int kBlockLimitMs = 100;
constexpr int kResponseLimitBytes = 100;
constexpr int kPollPauseUs = 5;

// Bits `high` down to `low` of the 128-bit CSD register, which arrives most significant byte first.
uint32_t CsdField(std::span<const uint8_t, 16> csd, int high, int low)
{
    // Bit 127 is the top bit of `csd[0]`. Bits 83 to 80 are the low four bits of `csd[5]`, since
    // 15 - 83 / 8 is 5.
    uint32_t value = 0;
    for (int bit = high; bit >= low; --bit)
        value = value << 1 | (csd[15 - bit / 8] >> bit % 8 & 1);
    return value;
}

} // namespace

// The values are the command numbers themselves; those with the flag added need a prefix command
// first.
enum class SdCard::Command : uint8_t {
    GoIdle = 0,
    StartMmc = 1,
    InterfaceCondition = 8,
    SendCsd = 9,
    SendCid = 10,
    StopTransmission = 12,
    SetBlockLength = 16,
    ReadBlock = 17,
    ReadBlocks = 18,
    WriteBlock = 24,
    WriteBlocks = 25,
    ApplicationPrefix = 55,
    SendOcr = 58,
    SendStatus = kApplicationCommand + 13,
    PreErase = kApplicationCommand + 23,
    StartSd = kApplicationCommand + 41,
};

uint8_t CRC7(std::span<const uint8_t> bytes)
{
    // Shifted left by one, so the seven-bit remainder ends up in bits 7 to 1 and bit 0 is free for
    // the end bit, which the return sets. The frame 40 00 00 00 00 gives 0x95.
    constexpr uint8_t kPolynomial = 0x09 << 1;
    uint8_t crc = 0;
    for (const uint8_t byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc << 1 ^ (crc & 0x80 ? kPolynomial : 0);
    }
    return crc | 1;
}

bool SdCard::WaitReady()
{
    const uint64_t deadline = bus_->Milliseconds() + kBusyLimitMs;
    // A busy card holds the line low, so anything but 0xFF means it is still working.
    while (bus_->Exchange(kNothing) != kNothing) {
        if (bus_->Milliseconds() >= deadline)
            return false;
        bus_->Pause(kPollPauseUs);
    }
    return true;
}

bool SdCard::selectSD()
{
    // While the type is None, as during identification, the clock stays slow.
    bus_->SetFast(type_ != SdCardType::None);
    bus_->SetSelected(true);
    bus_->Pause(kPollPauseUs);
    bus_->Exchange(kNothing);
    // On a timeout the card is released again, so a failed selection leaves nothing selected.
    return WaitReady() || deselect(false);
}

// The card lets go of its output only with the next clock.
bool SdCard::deselect(bool result)
{
    bus_->SetSelected(false);
    bus_->Exchange(kNothing);
    return result;
}

uint8_t SdCard::send_cmd(Command command, uint32_t argument)
{
    const auto code = static_cast<uint8_t>(command);
    if (code & kApplicationCommand) {
        // The prefix carries no flag itself, so this recursion goes one level deep. A response
        // above kIdle is an error or silence, and the command proper is then not sent.
        if (const uint8_t response = send_cmd(Command::ApplicationPrefix); response > kIdle)
            return response;
    }
    // A stop has to reach the card in the middle of a read. Selecting anew would break into the
    // transfer, and waiting for a ready line would mistake data for a busy signal.
    const bool stops = command == Command::StopTransmission;
    if (!stops && !(deselect() && selectSD()))
        return kNothing;

    // Command 17 becomes 0x51. The argument follows with its most significant byte first.
    uint8_t frame[5] = {static_cast<uint8_t>(0x40 | (code & ~kApplicationCommand))};
    for (int i = 1; i <= 4; ++i)
        frame[i] = argument >> 8 * (4 - i);
    for (const uint8_t byte : frame)
        bus_->Exchange(byte);
    bus_->Exchange(CRC7(frame));
    // The byte right after a stop command is not yet the response and must be thrown away.
    if (stops)
        bus_->Exchange(kNothing);

    // A response has its top bit clear. If none comes, the value returned still has that bit set,
    // so it equals neither kReady nor kIdle.
    uint8_t response = kNothing;
    for (int i = 0; i < kResponseLimitBytes && (response & 0x80); ++i)
        response = bus_->Exchange(kNothing);
    return response;
}

void SdCard::Receive(std::span<uint8_t> data)
{
    for (uint8_t& byte : data)
        byte = bus_->Exchange(kNothing);
}

bool SdCard::rcvr_datablock(std::span<uint8_t> data)
{
    const uint64_t deadline = bus_->Milliseconds() + kBlockLimitMs;
    uint8_t token;
    // The card sends 0xFF until its data is ready; the first other byte must be the block token,
    // or the read fails.
    do
        token = bus_->Exchange(kNothing);
    while (token == kNothing && bus_->Milliseconds() < deadline);
    if (token != kBlockToken)
        return false;
    uint8_t crc[2];
    Receive(data);
    // The checksum has to be clocked out even though it is not used, or the search for the next
    // block's token would start on it.
    Receive(crc);
    return true;
}

bool SdCard::xmit_datablock(std::span<const uint8_t> data, uint8_t token)
{
    // The card may still be busy storing the previous block.
    if (!WaitReady())
        return false;
    bus_->Exchange(token);
    // The stop token carries no data and gets no data response.
    if (token == kStopToken)
        return true;
    for (const uint8_t byte : data)
        bus_->Exchange(byte);
    // Two filler bytes go out in place of the checksum, and the third exchange brings the card's
    // verdict in its low five bits.
    uint8_t crc_and_response[3];
    Receive(crc_and_response);
    return (crc_and_response[2] & 0x1F) == kDataAccepted;
}

bool SdCard::RepeatUntilReady(Command command, uint32_t argument, uint64_t deadline)
{
    while (send_cmd(command, argument) != kReady) {
        if (bus_->Milliseconds() >= deadline)
            return false;
    }
    return true;
}

SdCardType SdCard::IdentifyVersion2(uint64_t deadline)
{
    // These four bytes are the rest of the response to InterfaceCondition, so they must be read
    // before the next command.
    uint8_t answer[4];
    Receive(answer);
    const bool echoed = (answer[2] << 8 | answer[3]) == kVoltageAndPattern;
    if (!echoed || !RepeatUntilReady(Command::StartSd, kHighCapacity, deadline) || !ReadOcr(answer))
        return SdCardType::None;
    // The shift binds tighter than `&`: this tests 0x40 in the first byte, which is bit 30 of the
    // register.
    return answer[0] & kHighCapacity >> 24 ? SdCardType::SdBlockAddressed : SdCardType::SdVersion2;
}

SdCardType SdCard::Identify()
{
    if (send_cmd(Command::GoIdle) != kIdle)
        return SdCardType::None;
    const uint64_t deadline = bus_->Milliseconds() + kStartLimitMs;
    // Older cards reject this command with an error flag, so their response is not exactly kIdle.
    if (send_cmd(Command::InterfaceCondition, kVoltageAndPattern) == kIdle)
        return IdentifyVersion2(deadline);

    // An MMC card refuses the SD start command, and that picks the command to repeat until the
    // card is ready.
    const bool is_sd = send_cmd(Command::StartSd) <= kIdle;
    if (!RepeatUntilReady(is_sd ? Command::StartSd : Command::StartMmc, 0, deadline) ||
        send_cmd(Command::SetBlockLength, kSdSectorSize) != kReady)
        return SdCardType::None;
    return is_sd ? SdCardType::SdVersion1 : SdCardType::Mmc;
}

bool SdCard::Initialise()
{
    type_ = SdCardType::None;
    bus_->SetFast(false);
    deselect();
    // Ten bytes of 0xFF give 80 clocks with the card deselected; it needs at least 74 before its
    // first command.
    uint8_t wake_up_clocks[10];
    Receive(wake_up_clocks);

    type_ = Identify();
    deselect();
    if (type_ != SdCardType::None)
        bus_->SetFast(true);
    return type_ != SdCardType::None;
}

bool SdCard::IsVersion2() const
{
    return type_ == SdCardType::SdVersion2 || type_ == SdCardType::SdBlockAddressed;
}

uint32_t SdCard::AddressOf(uint32_t sector) const
{
    // Other cards count in bytes, so sector 3 becomes 3 * kSdSectorSize.
    return type_ == SdCardType::SdBlockAddressed ? sector : sector * kSdSectorSize;
}

bool SdCard::Read(uint32_t sector, std::span<uint8_t> data)
{
    const bool several = data.size() > kSdSectorSize;
    if (send_cmd(several ? Command::ReadBlocks : Command::ReadBlock, AddressOf(sector)) != kReady)
        return deselect(false);
    // `data` must hold whole sectors. It shrinks with each block received, so it is empty at the
    // end only if all of them arrived.
    while (!data.empty() && rcvr_datablock(data.first(kSdSectorSize)))
        data = data.subspan(kSdSectorSize);
    // The stop is sent after a failed block too, because the card would otherwise go on sending.
    if (several)
        send_cmd(Command::StopTransmission);
    return deselect(data.empty());
}

bool SdCard::Write(uint32_t sector, std::span<const uint8_t> data)
{
    if (data.size() == kSdSectorSize)
        return deselect(send_cmd(Command::WriteBlock, AddressOf(sector)) == kReady &&
                        xmit_datablock(data, kBlockToken));

    // Only a hint of how many sectors follow, so its response does not decide the outcome.
    if (type_ != SdCardType::Mmc)
        send_cmd(Command::PreErase, data.size() / kSdSectorSize);
    if (send_cmd(Command::WriteBlocks, AddressOf(sector)) != kReady)
        return deselect(false);
    while (!data.empty() && xmit_datablock(data.first(kSdSectorSize), kNextBlockToken))
        data = data.subspan(kSdSectorSize);
    // The stop token comes first in the condition, so it is sent even when a block was refused.
    return deselect(xmit_datablock({}, kStopToken) && data.empty());
}

bool SdCard::WaitUntilIdle()
{
    // Selecting already waits for the card to finish, so nothing more is needed than to release
    // it.
    return deselect(selectSD());
}

std::optional<uint32_t> SdCard::SectorCount()
{
    uint8_t csd[16];
    if (!ReadCsd(csd))
        return std::nullopt;
    // This layout counts in units of 1024 sectors: a field of 7 gives 8192.
    if (CsdField(csd, 127, 126) == 1)
        return (CsdField(csd, 69, 48) + 1) * 1024;
    const uint32_t block_bits = CsdField(csd, 83, 80);
    const uint32_t multiplier_bits = CsdField(csd, 49, 47) + 2;
    // Widened before the shift, since 4096 << (11 + 9) is 2^32 and would not fit in 32 bits.
    return (uint64_t{CsdField(csd, 73, 62) + 1} << (block_bits + multiplier_bits)) / kSdSectorSize;
}

std::optional<uint32_t> SdCard::EraseBlockSectors()
{
    if (IsVersion2()) {
        uint8_t status[64];
        // The upper four bits are an exponent: 9 gives 16 << 9, or 8192 sectors.
        return ReadStatus(status) ? std::optional(16u << (status[10] >> 4)) : std::nullopt;
    }
    uint8_t csd[16];
    if (!ReadCsd(csd))
        return std::nullopt;
    // A size field of 127 with a shift of 1 gives 128 * 2 / 2, or 128 sectors.
    if (type_ == SdCardType::SdVersion1)
        return ((CsdField(csd, 45, 39) + 1) << CsdField(csd, 23, 22)) / 2;
    return (CsdField(csd, 46, 42) + 1) * (CsdField(csd, 41, 37) + 1);
}

bool SdCard::ReadCsd(std::span<uint8_t, 16> data)
{
    // The block is awaited only if the command was accepted; the card is released either way.
    return deselect(send_cmd(Command::SendCsd) == kReady && rcvr_datablock(data));
}

bool SdCard::ReadCid(std::span<uint8_t, 16> data)
{
    return deselect(send_cmd(Command::SendCid) == kReady && rcvr_datablock(data));
}

bool SdCard::ReadOcr(std::span<uint8_t, 4> data)
{
    if (send_cmd(Command::SendOcr) != kReady)
        return deselect(false);
    // The register is part of the response itself, so no block token comes before it.
    Receive(data);
    return deselect();
}

bool SdCard::ReadStatus(std::span<uint8_t, 64> data)
{
    if (!IsVersion2() || send_cmd(Command::SendStatus) != kReady)
        return deselect(false);
    // Left unread, it would be taken for the block token.
    bus_->Exchange(kNothing); // the response's second byte
    return deselect(rcvr_datablock(data));
}

} // namespace common
