/*
 * Drives the parallel bus in software: a word is put on the data lines, then a strobe makes the
 * panel take it. OpenParallelBus sets the shift and mask that writing, reading and changing
 * direction share, so it has to run before them. DC rests high, so only commands need to touch it.
 */
#include "firmware/graphics/panels/parallel_bus.h"

#include "firmware/devices/pins/pin_table.h"
#include "firmware/sim/chip/sio.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

constexpr int kSlowWriteMicroseconds = 5;
constexpr int kSlowReadMicroseconds = 2;

int SSD1963data; // the GPIO of data bit 0
uint64_t writemask;

void PutOnBus(int word)
{
    const uint64_t wanted = static_cast<uint64_t>(word) << SSD1963data;
    if (const uint64_t changes = (GpioOutputs() ^ wanted) & writemask)
        SioWriteAll(SioOp::OutToggle, changes);
}

int SampleBus()
{
    return static_cast<int>(((uint64_t{qln_sio_hi_in()} << 32 | qln_sio_in()) & writemask) >> SSD1963data);
}

void Strobe(int gpio, int microseconds = 0)
{
    gpio_put(gpio, false);
    if (microseconds > 0)
        WaitForHardware(microseconds);
    gpio_put(gpio, true);
}

void WriteWord(bool is_command, int word, int strobe_microseconds)
{
    PutOnBus(word);
    // DC must be low before the strobe rises and high again afterwards, because data writes rely
    // on finding it high.
    if (is_command)
        gpio_put(Option.SSD_DC, false);
    Strobe(Option.SSD_WR, strobe_microseconds);
    if (is_command)
        gpio_put(Option.SSD_DC, true);
}

void WriteComandSlow(int command)
{
    WriteWord(true, command, kSlowWriteMicroseconds);
}

void WriteDataSlow(int data)
{
    WriteWord(false, data, kSlowWriteMicroseconds);
}

} // namespace

constexpr CommandPort kParallelPort = {WriteComand, WriteData};
constexpr CommandPort kSlowParallelPort = {WriteComandSlow, WriteDataSlow};
constexpr CommandPort kRegisterParallelPort = {WriteComand, WriteData, true};

bool panel_is_nt35510;
int display_backlight;

void OpenParallelBus()
{
    SSD1963data = GpioOf(Option.SSD_DATA);
    writemask = uint64_t{Has16BitBus(Option.DISPLAY_TYPE) ? 0xFFFFu : 0xFFu} << SSD1963data;
}

void WriteComand(int command)
{
    WriteWord(true, command, 0);
}

void WriteData(int data)
{
    WriteWord(false, data, 0);
}

void RepeatData()
{
    Strobe(Option.SSD_WR);
}

void SetBusDirection(bool is_input)
{
    SioWriteAll(is_input ? SioOp::OeClear : SioOp::OeSet, writemask);
}

int ReadData()
{
    Strobe(Option.SSD_RD);
    return SampleBus();
}

int ReadDataSlow()
{
    Strobe(Option.SSD_RD, kSlowReadMicroseconds);
    WaitForHardware(kSlowReadMicroseconds);
    return SampleBus();
}

void SetBacklightSSD1963(int percent)
{
    constexpr int kSetPwm = 0xBE;
    // The duty is scaled to one byte: 50 percent is sent as 127.
    kParallelPort.Send(kSetPwm, {0x0E, percent * 255 / 100, 0x01, 0x00, 0x00, 0x00});
    display_backlight = percent / 5;
}

} // namespace fw
