// The SPI-mode protocol of SD cards and MultiMediaCards, over any bus.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace common {

// The wires to a card.
class SdBus {
public:
    virtual void SetFast(bool fast) = 0; // a card is initialised slowly
    virtual void SetSelected(bool selected) = 0;
    virtual uint8_t Exchange(uint8_t byte) = 0;
    virtual void Pause(int microseconds) = 0;
    virtual uint64_t Milliseconds() = 0;

protected:
    ~SdBus() = default;
};

enum class SdCardType : uint8_t { None = 0, Mmc = 1, SdVersion1 = 2, SdVersion2 = 4, SdBlockAddressed = 12 };

constexpr size_t kSdSectorSize = 512;

// A command frame's last byte.
uint8_t CRC7(std::span<const uint8_t> bytes);

// Every routine leaves the card deselected, and answers false or nothing when the card does not do as it should.
class SdCard {
public:
    constexpr explicit SdCard(SdBus& bus) : bus_(&bus) {}

    bool Initialise();
    SdCardType CardType() const { return type_; }

    // Whole sectors, at least one.
    bool Read(uint32_t sector, std::span<uint8_t> data);
    bool Write(uint32_t sector, std::span<const uint8_t> data);

    bool WaitUntilIdle();
    std::optional<uint32_t> SectorCount();
    std::optional<uint32_t> EraseBlockSectors();
    bool ReadCsd(std::span<uint8_t, 16> data);
    bool ReadCid(std::span<uint8_t, 16> data);
    bool ReadOcr(std::span<uint8_t, 4> data);
    bool ReadStatus(std::span<uint8_t, 64> data);

private:
    enum class Command : uint8_t;

    SdCardType Identify();
    SdCardType IdentifyVersion2(uint64_t deadline);
    bool RepeatUntilReady(Command command, uint32_t argument, uint64_t deadline);
    bool IsVersion2() const;
    uint32_t AddressOf(uint32_t sector) const;

    bool WaitReady();
    bool selectSD();
    bool deselect(bool result = true); // passes the result on
    uint8_t send_cmd(Command command, uint32_t argument = 0);
    void Receive(std::span<uint8_t> data);
    bool rcvr_datablock(std::span<uint8_t> data);
    bool xmit_datablock(std::span<const uint8_t> data, uint8_t token);

    SdBus* bus_;
    SdCardType type_ = SdCardType::None;
};

} // namespace common
