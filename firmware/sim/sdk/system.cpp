/*
 * Gives the firmware its restarts, random numbers and core services on the PC. Each restart passes
 * a RebootKind to the runtime, so a later boot can ask whether the watchdog caused it. The random
 * state and the second core's entry are kept here; the entry is only recorded for
 * LaunchedCore1Entry, never called.
 */
#include "firmware/sim/sdk/system.h"

#include <atomic>
#include <cstdio>

#include "firmware/sim/chip/registers.h"
#include "firmware/sim/runtime/boot_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/console_rings.h"

namespace fw {
namespace {

// The firmware restarts itself by arming the watchdog for next to no time.
constexpr uint32_t kLongestImmediateWatchdogMs = 10;

uint64_t random_state = 0;
std::atomic<Core1Entry> core1_entry = nullptr;

} // namespace

void watchdog_enable(uint32_t delay_ms, bool)
{
    // The enable bit is set for every delay, but 11 ms requests no reboot while 10 ms does.
    hw_set_bits(watchdog_ctrl(), kWatchdogEnable);
    if (delay_ms <= kLongestImmediateWatchdogMs)
        host_request_reboot(RebootKind::Watchdog);
}

void watchdog_disable()
{
    hw_clear_bits(watchdog_ctrl(), kWatchdogEnable);
}
bool watchdog_caused_reboot()
{
    return host_watchdog_rebooted();
}

void panic(const char* message)
{
    for (const std::string_view text : {"\r\n*** SDK panic: ", message, "\r\n"}) {
        for (const char c : text)
            host_tx_put(c);
    }
    RebootNow(RebootKind::Plain);
}

void rom_reset_usb_boot(uint32_t, uint32_t)
{
    RebootNow(RebootKind::Plain);
}

// xorshift64
uint32_t get_rand_32()
{
    // Zero marks the state as unseeded, since xorshift would turn 0 into 0 for ever. `| 1` keeps
    // the seed nonzero even if the clock reads 0.
    if (random_state == 0)
        random_state = host_time_us() | 1;
    random_state ^= random_state << 13;
    random_state ^= random_state >> 7;
    random_state ^= random_state << 17;
    return static_cast<uint32_t>(random_state);
}

uint64_t get_rand_64()
{
    // Drawn in a statement of its own because the operands of one expression may be evaluated in
    // either order.
    const uint64_t high = get_rand_32();
    return high << 32 | get_rand_32();
}

void zedu_get_unique_board_id_string(char* buffer, size_t size)
{
    std::snprintf(buffer, size, "%s", "E66138935F2B5D2A");
}

bool mutex_try_enter(Mutex* mutex, uint32_t* owner)
{
    // An owner of 0 is the caller itself, so a repeated try succeeds. Entries are not counted: one
    // mutex_exit frees the mutex.
    if (mutex->owner == Mutex::kFree || mutex->owner == get_core_num()) {
        mutex_enter_blocking(mutex);
        return true;
    }
    if (owner)
        *owner = mutex->owner;
    return false;
}

void multicore_launch_core1_with_stack(Core1Entry entry, uint32_t*, size_t)
{
    core1_entry = entry;
}
Core1Entry LaunchedCore1Entry()
{
    return core1_entry;
}

} // namespace fw
