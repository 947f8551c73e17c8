/*
 * Computes the setup registers of a TMC2208 or TMC2209 stepper driver and packs register writes
 * into 8-byte datagrams. The two halves are independent: the caller turns each TmcRegister into a
 * datagram.
 */
#include "common/board/tmc22xx.h"

#include <bit>
#include <cmath>
#include <span>

#include "common/codec/crc.h"

namespace common {

std::optional<std::array<TmcRegister, 5>> TmcSetupRegisters(const TmcSetup& setup)
{
    const bool chip_known = setup.chip == 2208 || setup.chip == 2209;
    // Written as !(x > 0) so that NaN is refused as well as 0 and negative values.
    if (!chip_known || setup.address < 0 || setup.address > 3 || (setup.chip == 2208 && setup.address != 0) ||
        setup.hold_percent < 0 || setup.hold_percent > 100 || !(setup.rsense > 0) || !(setup.current_ma > 0) ||
        setup.microsteps < 1 || setup.microsteps > 256 || !std::has_single_bit(static_cast<unsigned>(setup.microsteps)))
        return std::nullopt;

    // Counts halvings from 256 microsteps: 256 gives 0, 16 gives 4, and 1 gives 8.
    const uint32_t mres = 8 - std::countr_zero(static_cast<unsigned>(setup.microsteps));
    // The sense voltage that the run current needs, against the two full-scale ranges of the current setting.
    const double scale = setup.current_ma / 1000 * 45.254833 * (setup.rsense + 0.02);
    // The coarse range is tried first; a result of 15 or less uses under half the steps, so the
    // finer range replaces it. For 800 mA and 0.11 ohms, scale is about 4.71: cs is 13, then 25 in
    // the finer range.
    int cs = static_cast<int>(scale / 0.325 - 0.5);
    uint32_t vsense = 0;
    if (cs <= 15) {
        vsense = 1u << 17;
        cs = static_cast<int>(scale / 0.18 - 0.5);
    }
    uint32_t ihold_irun = 0x80000;
    if (cs >= 0) {
        const int irun = std::min(cs, 31);
        // The hold current is a share of the limited run value: 50 percent of 25 gives 12.
        const int ihold = setup.hold_percent * irun / 100;
        ihold_irun |= static_cast<uint32_t>(irun) << 8 | static_cast<uint32_t>(ihold);
    }
    return std::array<TmcRegister, 5>{{
        {kTmcGconf, setup.stealth ? 0x1C0u : 0x1C4u},
        {kTmcIholdIrun, ihold_irun},
        {kTmcTpowerdown, 20},
        {kTmcChopconf, 0x10010153u | mres << 24 | vsense},
        {kTmcPwmconf, 0xCF0D0E24u},
    }};
}

uint8_t TmcCrc(const uint8_t* bytes, int count)
{
    static constexpr CrcModel kTmcCrc{8, 0x07, 0, 0, true, false};
    return static_cast<uint8_t>(CrcOf(kTmcCrc, std::span(bytes, static_cast<size_t>(count))));
}

// Only the low two bits of the node are sent, bit 7 of the register marks a write, and the value
// goes high byte first.
TmcDatagram TmcWriteDatagram(int node, uint8_t reg, uint32_t value)
{
    TmcDatagram datagram = {0x05,
                            static_cast<uint8_t>(node & 3),
                            static_cast<uint8_t>(reg | 0x80),
                            static_cast<uint8_t>(value >> 24),
                            static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value),
                            0};
    // The checksum covers the seven bytes before it, so it is filled in last.
    datagram[7] = TmcCrc(datagram.data(), 7);
    return datagram;
}

} // namespace common
