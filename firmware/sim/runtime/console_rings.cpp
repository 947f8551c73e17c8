#include "firmware/sim/runtime/console_rings.h"

#include <atomic>

#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/boot_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/ring.h"
#include "firmware/sim/runtime/tick.h"

namespace fw {
namespace {

constexpr size_t kRingSize = 65536;
constexpr uint64_t kRecentPollUs = 20'000;

QLN_KEPT_ZEROED constinit Ring<char, kRingSize> g_rx;
QLN_KEPT_ZEROED constinit Ring<char, kRingSize> g_tx;

// 0 until the first poll of this boot.
std::atomic<uint64_t> s_last_rx_poll = 0;

// Interrupt work may print too, and must not find the firmware half way through a byte.
bool TryPut(char c)
{
    host_irq_disable();
    const bool taken = g_tx.Put(c);
    host_irq_enable();
    return taken;
}

} // namespace

int host_rx_available()
{
    return g_rx.Count();
}
int host_rx_read(char* buffer, int n)
{
    return g_rx.Read(buffer, n);
}
int host_tx_space()
{
    return g_tx.Space();
}

void host_tx_put(char c)
{
    while (!TryPut(c)) {
        host_check_reset();
        // Interrupt work cannot leave for the restart point, so it gives the byte up.
        if (RebootOrStopPending())
            return;
        IdleAtMost(kTickPeriodUs);
    }
}

void PutConsoleTextOrDrop(std::string_view text)
{
    for (const char c : text)
        TryPut(c);
}

void qln_rx_polled()
{
    s_last_rx_poll.store(host_time_us(), std::memory_order_release);
}

bool PolledForInputRecently()
{
    const uint64_t polled_at = s_last_rx_poll;
    return polled_at != 0 && host_time_us() - polled_at < kRecentPollUs;
}

} // namespace fw

using namespace fw;

int qln_console_write(const char* data, int n)
{
    return data ? g_rx.Write(data, n) : 0;
}

int qln_console_read(char* buf, int n)
{
    return buf ? g_tx.Read(buf, n) : 0;
}

int qln_at_prompt()
{
    // In the order in which typed text travels, so that none can slip between two of the tests.
    return g_rx.Count() == 0 && FirmwareIsIdle() && PolledForInputRecently() && FirmwareIsRunning() &&
           !RebootOrStopPending();
}
