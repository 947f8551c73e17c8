// Not built yet: exports that answer as if nothing were attached.
#include "firmware/sim/core_api.h"
#include "firmware/sim/sdk/i2c.h"
#include "firmware/sim/sdk/spi.h"

// clang-format off
int qln_display_info(int*, int*, int*) { return 0; }
int qln_display_frame(uint32_t*, int) { return 0; }
int qln_display_frame_panel(int, uint32_t*, int) { return 0; }
const char* qln_display_loop() { return ""; }
void* qln_lcd_panels(int, const int*) { return nullptr; }
void qln_touch(int, int, int) {}
void qln_i2c_host(int) {}
int qln_i2c_pending(int*, int*, int*, int*, void*) { return 0; }
void qln_i2c_answer(int, const void*) {}

namespace fw {
uint32_t spi_init(int, uint32_t baud) { return baud; }
int spi_write_blocking(int, const uint8_t*, size_t) { return 0; }
int spi_read_blocking(int, uint8_t, uint8_t*, size_t) { return 0; }
int spi_write_read_blocking(int, const uint8_t*, uint8_t*, size_t) { return 0; }
int spi_write16_blocking(int, const uint16_t*, size_t) { return 0; }
int spi_read16_blocking(int, uint16_t, uint16_t*, size_t) { return 0; }
int spi_write16_read16_blocking(int, const uint16_t*, uint16_t*, size_t) { return 0; }
int i2c_write_blocking_until(int, uint8_t, const uint8_t*, size_t, bool, uint64_t) { return kI2cNoAnswer; }
int i2c_read_blocking_until(int, uint8_t, uint8_t*, size_t, bool, uint64_t) { return kI2cNoAnswer; }
}
