// The character LCD on the six pins that the firmware's LCD driver toggles: each falling edge of EN latches a nibble
// from D4 to D7, two nibbles make a byte, and the bytes queue up for the host's LCD window with their RS level.
#include <array>
#include <atomic>

#include "firmware/sim/chip/sio.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/ring.h"

namespace fw {
namespace {

constexpr int16_t kConfigured = -1;
constexpr int16_t kReleased = -2;
constexpr int kFunctionSetNibble = 2;

enum Line { kD4, kD5, kD6, kD7, kRs, kEn };

struct Watch {
    std::array<int, 6> gp{};
    bool open = false;
    bool eight_bit = false; // until the 4-bit function set, after power-on or the pins' set-up
    int high = -1;
};

constinit Watch s_lcd{};
constinit Ring<int16_t, 4096> s_lcdq{};
// The pins are refreshed from the firmware's writes and from the host's reads, which both may queue.
constinit std::atomic_flag s_lcd_lock{};

// Taken and given back by hand: the firmware's side holds it inside a pin write, which no long jump leaves, but a
// guard object's destructor is not what keeps that so.
void LockLcd()
{
    while (s_lcd_lock.test_and_set(std::memory_order_acquire)) {
    }
}

void UnlockLcd()
{
    s_lcd_lock.clear(std::memory_order_release);
}

// With the lock held.
void lcd_state()
{
    std::array<int, 6> gp{};
    const bool open = qln_lcd_pins(gp.data()) == 1;
    if (open && (!s_lcd.open || gp != s_lcd.gp)) {
        s_lcd.gp = gp;
        s_lcdq.Put(kConfigured);
        s_lcd.eight_bit = true;
        s_lcd.high = -1;
    } else if (!open && s_lcd.open) {
        s_lcdq.Put(kReleased);
    }
    s_lcd.open = open;
}

bool Level(uint64_t levels, Line line)
{
    return levels & GpioBit(s_lcd.gp[line]);
}

void WatchLcdLocked(const PinChange& change)
{
    lcd_state();
    if (!s_lcd.open || !Level(change.old_out, kEn) || Level(change.new_out, kEn))
        return;
    const uint64_t levels = change.new_out;
    const int nibble = Level(levels, kD4) | Level(levels, kD5) << 1 | Level(levels, kD6) << 2 | Level(levels, kD7) << 3;
    if (s_lcd.eight_bit) {
        if (nibble == kFunctionSetNibble)
            s_lcd.eight_bit = false;
        return;
    }
    if (s_lcd.high < 0) {
        s_lcd.high = nibble;
        return;
    }
    s_lcdq.Put(static_cast<int16_t>(Level(levels, kRs) << 8 | s_lcd.high << 4 | nibble));
    s_lcd.high = -1;
}

void qln_lcd_watch(const PinChange& change)
{
    LockLcd();
    WatchLcdLocked(change);
    UnlockLcd();
}

const PinWatcher kWatcher{PinWatchStage::CharacterLcd, qln_lcd_watch};

} // namespace
} // namespace fw

using namespace fw;

int qln_charlcd_read(int16_t* events, int max)
{
    LockLcd();
    lcd_state();
    const int count = events && max > 0 ? s_lcdq.Read(events, max) : 0;
    UnlockLcd();
    return count;
}
