// The core's I2C transfers, which stop inside the core until the bridge answers them from the I2C Devices window's
// devices, and the character LCD that the core drives on its pins. GUI thread only.
#include "host/bridge/core/core_table.h"
#include "host/devices/models/char_lcd.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/devices/models/i2c/lcd_backpack.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace host {
namespace {

constexpr int kMostTransfersPerCall = 64;
constexpr size_t kExchangeBytes = 1024;
constexpr int kLcdEventsPerCall = 2048;
constexpr int16_t kLcdConfigured = -1;
constexpr int16_t kLcdReleased = -2;

// The firmware looks for its answer every 100 us, and posts the next transfer only then; waiting a little for it
// lets a backpack LCD take a character in one turn of the loop rather than four.
constexpr auto kNextTransferWait = std::chrono::microseconds(300);
constexpr auto kNextTransferPoll = std::chrono::microseconds(20);

std::vector<uint8_t>& I2cExchangeBuffer()
{
    static std::vector<uint8_t> buffer(kExchangeBytes);
    return buffer;
}

bool NextTransferWaits(int& bus, int& address, int& is_read, int& length)
{
    const auto give_up = std::chrono::steady_clock::now() + kNextTransferWait;
    for (;;) {
        if (g_CoreApi.qln_i2c_pending(&bus, &address, &is_read, &length, I2cExchangeBuffer().data()) == 1)
            return true;
        if (std::chrono::steady_clock::now() >= give_up)
            return false;
        std::this_thread::sleep_for(kNextTransferPoll);
    }
}

void AnswerTransfer(int bus, int address, bool is_read, int length)
{
    std::vector<uint8_t>& buffer = I2cExchangeBuffer();
    std::vector<uint8_t> bytes;
    bool acknowledged = false;
    if (is_read) {
        acknowledged = ReadI2cDeviceBytes(address, length, bytes);
        std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
    } else {
        bytes.assign(buffer.begin(), buffer.begin() + std::clamp<size_t>(length, 0, buffer.size()));
        if (bytes.size() == 1)
            DecodeI2cLcdByte(address, bytes[0]);
        acknowledged = WriteI2cDeviceBytes(address, bytes);
    }
    // The chip's second block is bus 1 here and "I2C2" in the log.
    LogI2cBusTransfer(bus + 1, address, is_read, acknowledged, bytes);
    g_CoreApi.qln_i2c_answer(acknowledged ? 1 : 0, buffer.data());
}

// Takes the bytes that the core's LCD pins latched into the LCD model.
void PollCoreCharLcd()
{
    if (!g_CoreApi.qln_charlcd_read)
        return;
    static std::vector<int16_t> events(kLcdEventsPerCall);
    const int count = g_CoreApi.qln_charlcd_read(events.data(), kLcdEventsPerCall);
    for (int i = 0; i < count; ++i) {
        const int16_t event = events[i];
        if (event == kLcdConfigured)
            StartCharLcd("LCD");
        else if (event == kLcdReleased)
            g_CharLcd.active = false, g_CharLcd.redraw = true;
        else
            CharLcdCommand(event & 0xFF, event & 0x100);
    }
}

// Answers the transfers that wait, up to 64 in one call, and logs each on the bus monitor.
void AnswerCoreI2cRequests()
{
    PollCoreCharLcd();
    if (!g_CoreApi.qln_i2c_pending || !g_CoreApi.qln_i2c_answer)
        return;
    int bus = 0, address = 0, is_read = 0, length = 0;
    if (g_CoreApi.qln_i2c_pending(&bus, &address, &is_read, &length, I2cExchangeBuffer().data()) != 1)
        return;
    for (int answered = 0;;) {
        AnswerTransfer(bus, address, is_read != 0, length);
        if (++answered == kMostTransfersPerCall || !NextTransferWaits(bus, address, is_read, length))
            return;
    }
}

const CoreStep kAnswerI2c{CorePoll::I2c, AnswerCoreI2cRequests};
const CoreStep kPollLcd{CorePoll::CharacterLcd, PollCoreCharLcd};

} // namespace
} // namespace host
