// The RP2350 core with models of the panels that the host does not show: a monochrome SSD1306 on the SPI bus, and an
// SSD1963-style controller that latches the parallel bus on each rising edge of its write strobe. Each rebuilds the
// picture from what the firmware sends, so that a test can compare it with what was drawn.
#include "firmware/devices/pins/pin_table.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/system/options/option_record.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The firmware's own functions, which the linker renames for the wrappers below.
extern "C" void __real__ZN2fw13qln_lcd_bytesEPKhm(const uint8_t* bytes, size_t count);
extern "C" void __real__ZN2fw8gpio_putEjb(unsigned gpio, bool level);

namespace fw {
namespace {

constexpr int kMonoWidth = 128;
constexpr int kMonoPages = 8;
constexpr int kBusWidth = 800;
constexpr int kBusHeight = 480;

struct MonoPanel {
    std::array<uint8_t, kMonoWidth * kMonoPages> pages{};
    int page = 0;
    int column = 0;

    void Take(bool is_data, uint8_t byte)
    {
        if (is_data) {
            if (column < kMonoWidth)
                pages[page * kMonoWidth + column] = byte;
            ++column;
        } else if ((byte & 0xF8) == 0xB0) {
            page = byte & 7;
        } else if (byte < 0x10) {
            column = (column & 0xF0) | byte;
        } else if (byte < 0x20) {
            column = (column & 0x0F) | (byte & 0x0F) << 4;
        }
    }
};

// Bytes of red, green and blue on an eight-bit bus, RGB565 words on a sixteen-bit one.
struct BusPanel {
    std::array<uint32_t, kBusWidth * kBusHeight> pixels{};
    int command = 0;
    int count = 0;
    std::array<int, 4> parameters{};
    int left = 0, right = 0, top = 0, bottom = 0;
    int x = 0, y = 0;
    int colour = 0;
    int scroll_start = 0;
    bool strobe = true;

    void Take(bool is_data, int word)
    {
        if (!is_data) {
            command = word;
            count = 0;
            if (command == 0x2C) {
                x = left;
                y = top;
            }
            return;
        }
        if (command == 0x2C && Has16BitBus(Option.DISPLAY_TYPE)) {
            colour = Widen(word);
            Put();
            return;
        }
        if (command == 0x2C) {
            colour = colour << 8 | (word & 0xFF);
            if (++count % 3 == 0)
                Put();
            return;
        }
        if (count < 4)
            parameters[count++] = word & 0xFF;
        const int first = parameters[0] << 8 | parameters[1];
        const int last = parameters[2] << 8 | parameters[3];
        if (command == 0x2A && count == 4)
            left = first, right = last;
        else if (command == 0x2B && count == 4)
            top = first, bottom = last;
        else if (command == 0x37 && count == 2)
            scroll_start = first;
    }

    static int Widen(int v)
    {
        const int red = v >> 11 & 31, green = v >> 5 & 63, blue = v & 31;
        return (red << 3 | red >> 2) << 16 | (green << 2 | green >> 4) << 8 | (blue << 3 | blue >> 2);
    }

    void Put()
    {
        if (x < kBusWidth && y < kBusHeight)
            pixels[y * kBusWidth + x] = colour & 0xFFFFFF;
        if (++x > right) {
            x = left;
            if (++y > bottom)
                y = top;
        }
    }
};

constinit MonoPanel s_mono;
constinit BusPanel s_bus;

} // namespace
} // namespace fw

using namespace fw;

extern "C" void __wrap__ZN2fw13qln_lcd_bytesEPKhm(const uint8_t* bytes, size_t count)
{
    if (Option.DISPLAY_TYPE == kSSD1306SPI) {
        const bool is_data = GpioOutputs() & GpioBit(LCD_CD_PIN);
        for (size_t i = 0; i < count; ++i)
            s_mono.Take(is_data, bytes[i]);
    }
    __real__ZN2fw13qln_lcd_bytesEPKhm(bytes, count);
}

extern "C" void __wrap__ZN2fw8gpio_putEjb(unsigned gpio, bool level)
{
    __real__ZN2fw8gpio_putEjb(gpio, level);
    if (!IsParallelPanel(Option.DISPLAY_TYPE) || gpio != Option.SSD_WR)
        return;
    if (level && !s_bus.strobe) {
        const uint64_t outputs = GpioOutputs();
        s_bus.Take(outputs & GpioBit(Option.SSD_DC), static_cast<int>(outputs >> GpioOf(Option.SSD_DATA) & (Has16BitBus(Option.DISPLAY_TYPE) ? 0xFFFF : 0xFF)));
    }
    s_bus.strobe = level;
}

// The pictures as the panels would show them: 0xRRGGBB, row by row. Each returns the pixel count.
extern "C" __attribute__((visibility("default"))) int qln_recorded_mono(uint32_t* px)
{
    for (int y = 0; y < kMonoPages * 8; ++y)
        for (int x = 0; x < kMonoWidth; ++x)
            *px++ = s_mono.pages[y / 8 * kMonoWidth + x] >> (y % 8) & 1 ? 0xFFFFFF : 0;
    return kMonoWidth * kMonoPages * 8;
}

extern "C" __attribute__((visibility("default"))) int qln_recorded_bus(uint32_t* px)
{
    for (int y = 0; y < kBusHeight; ++y)
        for (int x = 0; x < kBusWidth; ++x)
            *px++ = s_bus.pixels[(y + s_bus.scroll_start) % kBusHeight * kBusWidth + x];
    return kBusWidth * kBusHeight;
}
