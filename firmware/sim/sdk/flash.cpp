#include "firmware/sim/sdk/flash.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/console_rings.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/runtime/reboot.h"
#include "firmware/sim/runtime/tick.h"
#include "platform/files.h"
#include "platform/fixed_memory.h"

// The image file takes the flash's changes in batches, each of which a killed process leaves out or whole
// (platform::PatchFileAtomically). A batch holds the stores of a statement, whether of a running program or of the line
// typed at the prompt: the file takes them when the statement ends, when the firmware asks for input, when it says
// something between two command lines (the prompt after one, or the boot's messages) and when a boot ends. So the
// stores of one command land together, such as LOAD's (it clears the saved variables, then stores the program), and
// LIBRARY SAVE's, which says "Library Saved" before it clears the program. What a statement says midway does not end
// its stores. Every store erases its area and then programs it; outside statements an erase that no program has
// followed yet may be half of a store, which the file takes with the rest of it.
namespace fw {
namespace {

constexpr size_t kSectors = kSimFlashSize / FLASH_SECTOR_SIZE;
constexpr size_t kMostHeldErases = 8;

struct Range {
    uint32_t begin;
    uint32_t end;

    bool Overlaps(uint32_t offset, size_t count) const { return offset < end && begin < offset + count; }
};

QLN_KEPT std::string g_flash_path;
// The sectors whose contents the file lacks.
QLN_KEPT std::bitset<kSectors> unwritten;
QLN_KEPT bool any_unwritten = false;
// The erases that no program has followed yet.
QLN_KEPT std::array<Range, kMostHeldErases> held_erases;
QLN_KEPT size_t held_count = 0;
// After a failure the same changes are not tried again until the firmware makes another. The console is told once
// for each command, however many stores it makes.
QLN_KEPT bool failed_since_change = false;
QLN_KEPT bool told_since_input = false;
// For the host's thread: the text is written before the count grows.
QLN_KEPT std::atomic<int> failures = 0;
QLN_KEPT char failure_text[512] = "";
// The runs of sectors that one write takes: at most every other sector.
QLN_KEPT_ZEROED std::array<platform::FilePiece, kSectors / 2 + 1> pieces;

std::string_view FlashBytes(size_t offset, size_t count)
{
    return {reinterpret_cast<const char*>(sim_flash) + offset, count};
}

// The buffer's `count` bytes at `offset` have changed: the file takes them with the store that they belong to.
void host_flash_changed(uint32_t offset, size_t count)
{
    for (size_t sector = offset / FLASH_SECTOR_SIZE; sector * FLASH_SECTOR_SIZE < offset + count; ++sector)
        unwritten.set(sector);
    any_unwritten = true;
    failed_since_change = false;
    AskForStatementEnd(true);
}

void HoldErase(uint32_t offset, size_t count)
{
    // More erases in a row than any store makes: the oldest is taken for finished.
    if (held_count == kMostHeldErases) {
        std::shift_left(held_erases.begin(), held_erases.end(), 1);
        --held_count;
    }
    held_erases[held_count++] = {offset, static_cast<uint32_t>(offset + count)};
}

void ReleaseErasesUnder(uint32_t offset, size_t count)
{
    const auto end = std::remove_if(held_erases.begin(), held_erases.begin() + held_count,
                                    [&](const Range& range) { return range.Overlaps(offset, count); });
    held_count = end - held_erases.begin();
}

bool IsHeld(size_t sector)
{
    const uint32_t offset = sector * FLASH_SECTOR_SIZE;
    return std::any_of(held_erases.begin(), held_erases.begin() + held_count,
                       [&](const Range& range) { return range.Overlaps(offset, FLASH_SECTOR_SIZE); });
}

void Report(int reason)
{
    std::snprintf(failure_text, sizeof failure_text,
                  "The flash image %s cannot be written (%s): the board's options, programs and saved variables "
                  "will not be kept",
                  g_flash_path.c_str(), std::strerror(reason));
    failures.fetch_add(1, std::memory_order_release);
    if (std::exchange(told_since_input, true))
        return;
    std::fprintf(stderr, "[Quillon] %s\n", failure_text);
    char line[160];
    std::snprintf(line, sizeof line, "\r\n[Quillon] The flash image cannot be written (%s): nothing will be kept\r\n",
                  std::strerror(reason));
    PutConsoleTextOrDrop(line);
}

enum class Moment {
    BetweenCommandLines, // not inside a store, unless between its erase and its first program
    StoresEnded,         // after a statement, or where the firmware waits for input
};

void WriteImage(Moment moment)
{
    // After its statement, every erase has had all the programs that its store makes.
    if (moment == Moment::StoresEnded)
        held_count = 0;
    if (!any_unwritten || failed_since_change)
        return;
    std::error_code unknown;
    const bool whole_file_there = std::filesystem::file_size(g_flash_path, unknown) == kSimFlashSize;
    const bool half_store = moment == Moment::BetweenCommandLines && held_count > 0;
    // A new file gets every sector, so it waits until none is half of a store.
    if (!whole_file_there && half_store)
        return;

    size_t count = 0;
    std::bitset<kSectors> written;
    for (size_t sector = 0; sector < kSectors; ++sector) {
        if (!unwritten[sector] || (half_store && IsHeld(sector)))
            continue;
        written.set(sector);
        const size_t offset = sector * FLASH_SECTOR_SIZE;
        platform::FilePiece* last = count ? &pieces[count - 1] : nullptr;
        if (last && last->offset + last->bytes.size() == offset)
            last->bytes = FlashBytes(last->offset, last->bytes.size() + FLASH_SECTOR_SIZE);
        else
            pieces[count++] = {offset, FlashBytes(offset, FLASH_SECTOR_SIZE)};
    }
    if (count == 0)
        return;

    // The options in it include the WiFi pass phrase and the console PIN.
    const bool done = whole_file_there
                          ? platform::PatchFileAtomically(g_flash_path, kSimFlashSize, std::span(pieces).first(count))
                          : platform::WriteFileAtomically(g_flash_path, FlashBytes(0, kSimFlashSize),
                                                          platform::FileAccess::OwnerOnly);
    if (done) {
        unwritten &= whole_file_there ? ~written : std::bitset<kSectors>();
        any_unwritten = unwritten.any();
        return;
    }
    failed_since_change = true;
    Report(errno);
}

bool MayWriteNow()
{
    return OnFirmwareThread() && !InInterruptWork();
}

// What lies beyond the part's end does not exist.
size_t CountInside(uint32_t offset, size_t count)
{
    return offset < kSimFlashSize ? std::min(count, kSimFlashSize - offset) : 0;
}

// A reboot or a stop finds every change in the file.
const LifecycleHook kWriteAtPowerOff{Lifecycle::PowerOff, [] { WriteImage(Moment::StoresEnded); }};

} // namespace

void LoadFlashImage(const char* path)
{
    g_flash_path = path;
    unwritten.reset();
    any_unwritten = false;
    held_count = 0;
    failed_since_change = told_since_input = false;
    failures = 0;
    failure_text[0] = 0;
    // The image is read or erased whole at every start.
    platform::PreferLargePages(sim_flash, kSimFlashSize);

    platform::FinishPatch(path, kSimFlashSize);
    size_t length = 0;
    if (std::FILE* file = std::fopen(path, "rbe")) {
        length = std::fread(sim_flash, 1, kSimFlashSize, file);
        std::fclose(file);
    }
    std::memset(sim_flash + length, kErasedFlash, kSimFlashSize - length);
}

void flash_range_erase(uint32_t offset, size_t count)
{
    count = CountInside(offset, count);
    if (count == 0)
        return;
    std::memset(sim_flash + offset, kErasedFlash, count);
    host_flash_changed(offset, count);
    HoldErase(offset, count);
}

void flash_range_program(uint32_t offset, const void* data, size_t count)
{
    count = CountInside(offset, count);
    if (count == 0)
        return;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < count; ++i)
        sim_flash[offset + i] &= bytes[i];
    host_flash_changed(offset, count);
    ReleaseErasesUnder(offset, count);
}

void host_flash_statement_ended()
{
    // Interrupts off would mean an open stream, whose store the next statement's end takes.
    if (!MayWriteNow() || InterruptsHeldOff())
        return;
    AskForStatementEnd(false);
    WriteImage(Moment::StoresEnded);
}

void host_flash_before_output()
{
    if (MayWriteNow() && !InterruptsHeldOff() && !StatementIsRunning())
        WriteImage(Moment::BetweenCommandLines);
}

void host_flash_firmware_rests()
{
    if (!MayWriteNow() || InterruptsHeldOff())
        return;
    WriteImage(Moment::StoresEnded);
    told_since_input = false;
}

void flash_do_cmd_cs(const uint8_t* tx, uint8_t* rx, size_t count)
{
    constexpr uint8_t kReadId = 0x9F;
    constexpr uint8_t kIdOf16MbPart[] = {0xEF, 0x40, 0x18};

    const bool identifies = count > std::size(kIdOf16MbPart) && tx[0] == kReadId;
    std::memset(rx, 0, count);
    if (identifies)
        std::ranges::copy(kIdOf16MbPart, rx + 1);
}

} // namespace fw

using namespace fw;

int qln_flash_problem(char* buf, int size)
{
    const int count = failures.load(std::memory_order_acquire);
    if (buf && size > 0)
        std::snprintf(buf, size, "%s", count ? failure_text : "");
    return count;
}
