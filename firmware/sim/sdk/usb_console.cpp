/*
 * Connects the firmware's console calls to the receive and transmit rings. Polling for input is
 * also where flash upkeep, the reboot check and idling happen, so a loop that waits for a key must
 * keep calling tud_cdc_n_available.
 */
#include "firmware/sim/sdk/usb_console.h"

#include <string_view>

#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/console_rings.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/reboot.h"
#include "firmware/sim/sdk/flash.h"

namespace fw {

uint32_t tud_cdc_n_available(int)
{
    qln_rx_polled();
    host_flash_firmware_rests();
    host_check_reset();
    const int count = host_rx_available();
    // The count was taken before idling, so a byte that arrives meanwhile is reported by the next
    // call.
    if (count == 0 && FirmwareIsIdle())
        host_idle();
    return count;
}

uint32_t tud_cdc_n_read(int, void* buffer, uint32_t n)
{
    return host_rx_read(static_cast<char*>(buffer), static_cast<int>(n));
}

void tud_cdc_n_read_flush(int)
{
    char discarded[64];
    // Drains in pieces of up to 64 bytes until a read brings nothing.
    while (host_rx_read(discarded, sizeof discarded) > 0) {
    }
}

uint32_t tud_cdc_n_write(int, const void* data, uint32_t n)
{
    // What the board says comes after the stores that it made before.
    host_flash_before_output();
    for (const char c : std::string_view(static_cast<const char*>(data), n))
        host_tx_put(c);
    return n;
}

uint32_t tud_cdc_n_write_available(int)
{
    return host_tx_space();
}
void tud_task()
{
    host_check_reset();
}

} // namespace fw
