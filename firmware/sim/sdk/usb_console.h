// The USB serial console, served by the console rings. The port number is ignored, and a terminal is always connected.
#pragma once

#include <cstdint>

namespace fw {

// Runs the reboot check. With nothing to read and no program running, it idles for up to 1 ms.
uint32_t tud_cdc_n_available(int port);
uint32_t tud_cdc_n_read(int port, void* buffer, uint32_t n);
void tud_cdc_n_read_flush(int port);

// Waits for room; never drops a byte.
uint32_t tud_cdc_n_write(int port, const void* data, uint32_t n);
uint32_t tud_cdc_n_write_available(int port);
inline uint32_t tud_cdc_n_write_flush(int /*port*/)
{
    return 0;
}

inline constexpr uint8_t kLineStateDtr = 1;
inline constexpr uint8_t kLineStateRts = 2;
inline bool tud_cdc_n_connected(int /*port*/)
{
    return true;
}
inline uint8_t tud_cdc_n_get_line_state(int /*port*/)
{
    return kLineStateDtr | kLineStateRts;
}
inline bool tud_inited()
{
    return true;
}
inline bool tud_mounted()
{
    return true;
}
// Runs the reboot check.
void tud_task();

inline bool stdio_init_all()
{
    return true;
}
inline void stdio_set_translate_crlf(bool /*on*/) {}

} // namespace fw
