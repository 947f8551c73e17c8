/*
 * Finds the serial PSRAM, maps it as memory window 1, measures it and clears it. psram_setup()
 * drives this: InDirectMode() runs ReadId(), FindChipType() picks the limits for the maker, and
 * MapInQuadMode() writes the window registers from them, after which the part is used as ordinary
 * memory. The outcome stays in psram_id, psram_sz, psram_timed_out and psram_chip, so the size,
 * the time-out flag and psram_retime() depend on that set-up having run.
 */
#include "firmware/devices/startup/psram.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "firmware/sim/chip/qmi.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/sdk/clocks.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/console/console.h"

namespace fw {

uint8_t PSRAMpin = 0;

namespace {

constexpr uint32_t kMegabyte = 1 << 20;
constexpr uint32_t kLargestUsableSize = 8 * kMegabyte;

constexpr uint64_t kFemtosecondsPerNs = 1'000'000;
constexpr uint64_t kFemtosecondsPerSecond = 1'000'000'000'000'000;

struct ChipType {
    uint8_t manufacturer_id;
    const char* name;
    uint32_t max_clock_hz;
    uint64_t max_select_ns;
    uint64_t min_deselect_ns;
    int fixed_deselect_cycles;        // -1: work them out from the time
    std::array<uint8_t, 3> megabytes; // for any other density, and for densities 1 and 2
};

// The last row stands for every other maker.
constexpr ChipType psram_chip_types[] = {
    {0x0D, "AP Memory", 109'000'000, 8000, 18, -1, {2, 4, 8}},
    {0x9D, "ISSI", 104'000'000, 4000, 0, 1, {1, 2, 4}},
    {0x00, "Unknown", 109'000'000, 8000, 50, -1, {1, 1, 1}},
};

enum Command : uint32_t {
    kExitQuadMode = 0x0A00F5, // itself sent four bits at a time
    kReadId = 0x9F,
    kResetEnable = 0x66,
    kReset = 0x99,
    kEnterQuadMode = 0x35,
    kQuadRead = 0xEB,
    kQuadWrite = 0x38,
};

// Everything four bits wide, with an 8-bit command; reads wait for 24 dummy bits as well.
constexpr uint32_t kQuadWriteFormat = 0x000012AA;
constexpr uint32_t kQuadReadFormat = 0x000612AA;
constexpr uint8_t kKnownGoodDie = 0x5D;

std::array<uint8_t, 8> psram_id;
uint64_t psram_sz = 0;
// Latches: once a wait has run out, each later wait returns at once until psram_setup() clears
// this, so a silent part costs one poll budget and not one for each byte.
bool psram_timed_out = false;
const ChipType* psram_chip = nullptr;

constexpr uint64_t DivideRoundingUp(uint64_t dividend, uint64_t divisor)
{
    return (dividend + divisor - 1) / divisor;
}

// The search stops before the last row, so a miss yields that row and the result can be used
// unchecked.
const ChipType& FindChipType(uint8_t manufacturer_id)
{
    return *std::ranges::find(psram_chip_types, std::end(psram_chip_types) - 1, manufacturer_id,
                              &ChipType::manufacturer_id);
}

// The fast clock sets the divider and the deselect time, which are minimums and round up; the slow
// clock sets the longest select time, a maximum that rounds down. Any clock between the two then
// meets all three limits.
constexpr uint32_t psram_timing(const ChipType& chip, unsigned fast_hz, unsigned slow_hz)
{
    // Select hold 3, pages of 1024 bytes, cool-down 1.
    constexpr uint32_t kFixedFields = 0x61800000;
    constexpr int kCyclesPerSelectUnit = 64;

    const auto divider = static_cast<uint8_t>(DivideRoundingUp(fast_hz, chip.max_clock_hz));
    const uint8_t rx_delay = fast_hz <= 150'000'000 ? 2 : divider + 1;
    const uint8_t min_deselect =
        chip.fixed_deselect_cycles >= 0
            ? chip.fixed_deselect_cycles
            : DivideRoundingUp(chip.min_deselect_ns * kFemtosecondsPerNs, kFemtosecondsPerSecond / fast_hz);
    const uint8_t max_select =
        chip.max_select_ns * kFemtosecondsPerNs / kCyclesPerSelectUnit / (kFemtosecondsPerSecond / slow_hz);
    return kFixedFields | max_select << 17 | min_deselect << 12 | rx_delay << 8 | divider;
}
// Worked through: 150 MHz over 109 MHz gives divider 2, 18 ns over 6.67 ns gives 3 cycles, and
// 8000 ns in units of 64 cycles gives 18, which is 0x12 shifted by 17.
static_assert(psram_timing(psram_chip_types[0], 150'000'000, 150'000'000) == 0x61A43202);

// ---- Direct mode, in which the firmware itself clocks bytes through the interface ----

void AwaitStatus(uint32_t bit, bool set)
{
    constexpr int kPollBudget = 1 << 20;
    for (int polls = 0; !psram_timed_out && static_cast<bool>(qln_qmi().direct_csr & bit) != set; ++polls) {
        psram_timed_out = polls == kPollBudget;
        tight_loop_contents();
    }
}

// Each word sent brings one in, so ReadId() sends zeros merely to clock data out of the part.
// After a time-out the result means nothing.
uint8_t Exchange(uint32_t word)
{
    qln_qmi().direct_tx = word;
    AwaitStatus(QmiRegisters::kTxEmpty, true);
    AwaitStatus(QmiRegisters::kBusy, false);
    return static_cast<uint8_t>(qln_qmi().direct_rx);
}

void Select(bool on)
{
    hw_write_masked(qln_qmi().direct_csr, on ? QmiRegisters::kAssertCs1 : 0, QmiRegisters::kAssertCs1);
}

void csr_send_command(Command command)
{
    Select(true);
    Exchange(command);
    Select(false);
}

// The flash cannot be read meanwhile, so no interrupt may run.
void InDirectMode(void (*exchanges)())
{
    constexpr uint32_t kClockHz = 5'000'000;
    constexpr int kDividerShift = 22;

    const uint32_t status = save_and_disable_interrupts();
    const auto divider = static_cast<uint8_t>(DivideRoundingUp(clock_get_hz(clk_sys), kClockHz));
    qln_qmi().direct_csr = divider << kDividerShift | QmiRegisters::kEnable;
    AwaitStatus(QmiRegisters::kBusy, false);
    exchanges();
    // Also drops the chip select, which ReadId() leaves on. Interrupts come back only after direct
    // mode is off and the flash can be read again.
    hw_clear_bits(qln_qmi().direct_csr, QmiRegisters::kEnable | QmiRegisters::kAssertCs1);
    restore_interrupts(status);
}

void ReadId()
{
    constexpr int kAddressBytes = 3;
    // A part that kept its power through a restart may still be in the quad mode that
    // MapInQuadMode() set, where it would not understand a serial command.
    csr_send_command(kExitQuadMode);
    Select(true);
    Exchange(kReadId);
    for (int i = 0; i < kAddressBytes; ++i)
        Exchange(0);
    for (uint8_t& byte : psram_id)
        byte = Exchange(0);
}

void MapInQuadMode(const ChipType& chip)
{
    InDirectMode([] {
        for (const Command command : {kResetEnable, kReset, kEnterQuadMode})
            csr_send_command(command);
    });
    QmiRegisters::Window& window = qln_qmi().m[1];
    window.timing = psram_timing(chip, clock_get_hz(clk_sys), clock_get_hz(clk_sys));
    window.rfmt = kQuadReadFormat;
    window.rcmd = kQuadRead;
    window.wfmt = kQuadWriteFormat;
    window.wcmd = kQuadWrite;
    hw_set_bits(xip_ctrl(), kXipWritableM1);
}

// ---- The memory itself ----

volatile uint32_t& WordAt(uint32_t offset)
{
    return *PointerTo<volatile uint32_t>(kPsramUncachedBase + offset);
}

bool Holds(uint32_t value)
{
    WordAt(0) = value;
    return WordAt(0) == value;
}

// A part ignores the address bits above its size.
uint32_t MeasureSize()
{
    constexpr uint32_t kMarker = 0xC0FFEE42;
    // On a 2 MB part the marker at 1 MB stays there, while the one at 2 MB lands on word 0, so 2
    // MB is returned. If 8 MB does not wrap either, the result is 16 MB, which means only that the
    // part is larger than 8 MB.
    uint32_t size = kMegabyte;
    for (; size <= kLargestUsableSize; size *= 2) {
        WordAt(0) = 0;
        WordAt(size) = kMarker;
        const bool wraps = WordAt(0) == kMarker;
        WordAt(size) = 0;
        if (wraps)
            break;
    }
    return size;
}

uint32_t SizeFromId(const ChipType& chip)
{
    // The top three bits of the third byte: 0x40 gives 2, which is 8 MB for AP Memory, while 3 and
    // above fall back to the first entry.
    const unsigned density = psram_id[2] >> 5;
    return chip.megabytes[density < chip.megabytes.size() ? density : 0] * kMegabyte;
}

void ClearAllButPrograms(uint32_t size)
{
    constexpr uint8_t kStartOfProgram = 1;
    uint8_t* const heap = PointerTo(kPsramUncachedBase);
    const uint32_t heap_size = size - kPsramReservedSize;
    std::memset(heap, 0, heap_size);
    for (int index = 0; index < kRamSlots; ++index) {
        // From the bottom up lie the heap, kPsramContextSize bytes that are left as they are, and
        // the slots. A slot whose first byte is 1 keeps its contents.
        uint8_t* const slot = heap + heap_size + kPsramContextSize + index * kSlotSize;
        if (*slot != kStartOfProgram)
            std::memset(slot, 0, kSlotSize);
    }
}

void ReportSize(const ChipType& chip, uint32_t measured)
{
    if (psram_sz != SizeFromId(chip))
        KXPrintString("PSRAM: Memory size mismatch!\r\n");
    if (measured > kLargestUsableSize) {
        char text[64];
        std::snprintf(text, sizeof text, "PSRAM: %u MB part, the first %u MB used\r\n", measured / kMegabyte,
                      kLargestUsableSize / kMegabyte);
        KXPrintString(text);
    }
}

} // namespace

void psram_setup()
{
    psram_sz = 0;
    psram_timed_out = false;
    psram_chip = nullptr;
    gpio_set_function(PSRAMpin, GpioFunction::XipCs1);

    InDirectMode(ReadId);
    if (psram_timed_out || psram_id[1] != kKnownGoodDie)
        return;
    const ChipType& chip = FindChipType(psram_id[0]);
    MapInQuadMode(chip);
    if (psram_timed_out)
        return;

    psram_chip = &chip;
    // Two different values, so that a bus stuck at one reading fails at least one of them.
    if (!Holds(0xDEADC0DE) || !Holds(0))
        return KXPrintString("PSRAM: Cannot write to PSRAM!\r\n");
    const uint32_t measured = MeasureSize();
    // ClearAllButPrograms() subtracts the reserved size from an unsigned one, so a smaller part
    // would wrap to a huge heap.
    if (measured < kPsramReservedSize)
        return;
    psram_sz = std::min(measured, kLargestUsableSize);
    ClearAllButPrograms(static_cast<uint32_t>(psram_sz));
    ReportSize(chip, measured);
}

uint64_t psram_size()
{
    return psram_sz;
}
bool psram_not_responding()
{
    return psram_timed_out;
}
const uint8_t* psram_get_id()
{
    return psram_id.data();
}
const char* psram_get_manufacturer(uint8_t id)
{
    return FindChipType(id).name;
}

void psram_retime(unsigned fast_hz, unsigned slow_hz)
{
    if (psram_chip && psram_sz != 0)
        qln_qmi().m[1].timing = psram_timing(*psram_chip, fast_hz, slow_hz);
}

} // namespace fw
