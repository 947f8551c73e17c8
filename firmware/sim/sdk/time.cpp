#include "firmware/sim/sdk/time.h"

#include <cstdlib>
#include <string_view>

#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/reboot.h"

namespace fw {
namespace {

// The simulated parts are ready at once, so a settling wait would only keep the user waiting: a boot would take three
// seconds, and each OPTION that restarts the board more than one. QLN_SKIP_SETTLING=0 keeps the board's own timing.
bool SkipSettlingRequested()
{
    const char* value = std::getenv("QLN_SKIP_SETTLING");
    return !value || std::string_view(value) != "0";
}

// Read while the library loads, on the host's thread.
const bool kSkipSettling = SkipSettlingRequested();

} // namespace

uint64_t time_us_64()
{
    return FirmwareTimeUs();
}
uint32_t time_us_32()
{
    return static_cast<uint32_t>(host_time_us());
}

void busy_wait_us(uint64_t us)
{
    if (qln_svt_on())
        AdvanceVirtualTime(us);
    else
        host_sleep_us(us);
}

void busy_wait_us_32(uint32_t us)
{
    busy_wait_us(us);
}
void busy_wait_ms(uint32_t ms)
{
    sleep_ms(ms);
}
void sleep_us(uint64_t us)
{
    host_sleep_us(us);
}
void sleep_ms(uint32_t ms)
{
    host_sleep_us(uint64_t{ms} * 1000);
}

void busy_wait_until(uint64_t us)
{
    if (const uint64_t now = host_time_us(); now < us)
        host_sleep_us(us - now);
}

void tight_loop_contents()
{
    host_check_reset();
}

void WaitForHardware(uint64_t us)
{
    host_check_reset();
    if (!kSkipSettling)
        host_sleep_us(us);
}

} // namespace fw
