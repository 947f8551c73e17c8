/*
 * Serves the core's waiting I2C transfers from the simulated devices and feeds two kinds of
 * character LCD into one model. AnswerCoreI2cRequests fetches a transfer, lets AnswerTransfer run
 * it against the device registry, and hands the result back to the core. One-byte writes also pass
 * through DecodeI2cLcdByte, which rebuilds LCD bytes from the backpack's strobes. LCDs wired to
 * pins arrive as ready events through PollCoreCharLcd.
 */
#include "host/devices/models/i2c/core_i2c.h"

#include "host/devices/models/char_lcd.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/i2c/i2c_bus_log.h"
#include "host/devices/models/i2c/i2c_devices.h"
#include "host/devices/models/number_text.h"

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

// The nine bytes of a backpack's start-up: backlight on, three strobes of 8-bit mode and one of 4-bit mode.
constexpr std::string_view kBackpackStart = "083C383C383C382C28";

struct BackpackDecoder {
    int64_t address = -1;
    int previous = -1;      // the byte written before, or -1
    int high_nibble = -1;   // the first half of a byte, or -1
    std::string history;    // the last 9 bytes in hex
};

BackpackDecoder g_I2cLcdDecoder;

// One buffer serves both directions: the core puts written bytes into it, and AnswerTransfer puts
// read bytes there for the answer. The next pending call may overwrite it, so a transfer must be
// answered before another is fetched.
std::vector<uint8_t>& I2cExchangeBuffer()
{
    static std::vector<uint8_t> buffer(kExchangeBytes);
    return buffer;
}

bool IsBackpackAddress(int64_t address)
{
    // These are the two address ranges of the PCF8574 and the PCF8574A.
    return (address >= 0x20 && address <= 0x27) || (address >= 0x38 && address <= 0x3F);
}

bool IsBackpackLcd()
{
    return g_CharLcd.active && g_CharLcd.kind == "I2CLCD";
}

bool NextTransferWaits(int& bus, int& address, int& is_read, int& length)
{
    const auto give_up = std::chrono::steady_clock::now() + kNextTransferWait;
    for (;;) {
        // The core is asked before the deadline is checked, so at least one look is taken however
        // late the thread runs.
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
        // A device may deliver more bytes than the buffer holds; the copy stops at its end.
        std::copy_n(bytes.begin(), std::min(bytes.size(), buffer.size()), buffer.begin());
    } else {
        bytes.assign(buffer.begin(), buffer.begin() + std::clamp<size_t>(length, 0, buffer.size()));
        if (bytes.size() == 1)
            DecodeI2cLcdByte(address, bytes[0]);
        acknowledged = WriteI2cDeviceBytes(address, bytes);
    }
    // The chip's second block is bus 1 here and "I2C2" in the log.
    LogI2cBusTransfer(bus + 1, address, is_read, acknowledged, bytes);
    // The core stays stopped in the transfer until this call, so the device's work and the log
    // line are finished before the program goes on.
    g_CoreApi.qln_i2c_answer(acknowledged ? 1 : 0, buffer.data());
}

void LatchBackpackNibble(uint8_t byte)
{
    // The LCD takes its data when E falls. That is seen as E set in the previous byte and both E
    // and R/W clear in this one.
    const bool strobe_ended = g_I2cLcdDecoder.previous >= 0 && (g_I2cLcdDecoder.previous & 0x04) && !(byte & 0x06);
    if (!strobe_ended)
        return;
    // The nibble comes from the previous byte, the one that had E high. With the backlight on, the
    // letter A arrives as 4D 49 1D 19: the first pair latches 4, the second 1, and 0x41 goes out
    // with RS set.
    const int nibble = g_I2cLcdDecoder.previous >> 4;
    if (g_I2cLcdDecoder.high_nibble < 0) {
        g_I2cLcdDecoder.high_nibble = nibble;
        return;
    }
    // Nibbles are paired even when no backpack LCD has been started; their bytes are then dropped.
    if (IsBackpackLcd())
        CharLcdCommand(g_I2cLcdDecoder.high_nibble * 16 + nibble, g_I2cLcdDecoder.previous & 0x01);
    g_I2cLcdDecoder.high_nibble = -1;
}

const CoreStep kAnswerI2c{CorePoll::I2c, AnswerCoreI2cRequests};
const CoreStep kPollLcd{CorePoll::CharacterLcd, PollCoreCharLcd};

} // namespace

void AnswerCoreI2cRequests()
{
    // The LCD is polled before the entry points for I2C are checked, so it also works with a core
    // that lacks them.
    PollCoreCharLcd();
    if (!g_CoreApi.qln_i2c_pending || !g_CoreApi.qln_i2c_answer)
        return;
    int bus = 0, address = 0, is_read = 0, length = 0;
    // An idle bus costs no waiting. NextTransferWaits delays the loop only after a transfer was
    // answered, and the limit of 64 bounds how long a busy program can hold the GUI thread.
    if (g_CoreApi.qln_i2c_pending(&bus, &address, &is_read, &length, I2cExchangeBuffer().data()) != 1)
        return;
    for (int answered = 0;;) {
        AnswerTransfer(bus, address, is_read != 0, length);
        if (++answered == kMostTransfersPerCall || !NextTransferWaits(bus, address, is_read, length))
            return;
    }
}

void DecodeI2cLcdByte(int64_t address, uint8_t byte)
{
    if (!IsBackpackAddress(address))
        return;
    BackpackDecoder& decoder = g_I2cLcdDecoder;
    // Another address starts with an empty decoder, so that half a byte from one chip is never
    // joined to a nibble from another.
    if (address != decoder.address)
        decoder = {.address = address};
    decoder.history += HexDigits(byte, 2);
    // The history is cut to 18 hex digits, the last nine bytes, so the start-up is recognised
    // wherever it begins.
    if (decoder.history.size() > kBackpackStart.size())
        decoder.history.erase(0, decoder.history.size() - kBackpackStart.size());

    if (decoder.history == kBackpackStart) {
        StartCharLcd("I2CLCD");
        // The three strobes of 8-bit mode have been latched as nibbles by now, and the odd one may
        // still wait as a high half. Left there, it would shift the pairing of all that follows.
        decoder.high_nibble = -1;
    } else {
        if (IsBackpackLcd())
            g_CharLcd.backlight = byte & 0x08;
        LatchBackpackNibble(byte);
    }
    // This must come after LatchBackpackNibble, which needs the byte before this one.
    decoder.previous = byte;
    g_CharLcd.redraw = true;
}

void PollCoreCharLcd()
{
    if (!g_CoreApi.qln_charlcd_read)
        return;
    static std::vector<int16_t> events(kLcdEventsPerCall);
    const int count = g_CoreApi.qln_charlcd_read(events.data(), kLcdEventsPerCall);
    for (int i = 0; i < count; ++i) {
        // The two negative codes are sorted out before masking, since -1 would otherwise pass as
        // the byte 0xFF. In the rest, bits 0 to 7 are the byte and bit 8 is RS: 0x141 is the
        // letter A as data.
        const int16_t event = events[i];
        if (event == kLcdConfigured)
            StartCharLcd("LCD");
        else if (event == kLcdReleased)
            g_CharLcd.active = false, g_CharLcd.redraw = true;
        else
            CharLcdCommand(event & 0xFF, event & 0x100);
    }
}

} // namespace host
