/*
 * Reads a touch panel, either a resistive one over SPI or an FT6336 or GT911 over I2C, and turns
 * its raw readings into display pixels. ConfigTouch records the kind and pins in Option, and
 * InitTouch must then resolve the pins and start the controller before anything is read. GetTouch
 * and GetTouchN choose USB touch or the panel, read raw values for its kind and pass them through
 * the calibration, giving -1 where there is no touch. The GT911 is followed by polling, so its
 * last points and touch state are kept here between calls. GetCalibration bypasses the scaling and
 * returns averaged raw values for a target it draws.
 */
#include "firmware/devices/touch/touch_panel.h"

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/timing/tick_wait.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/errors.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/network/network.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sound/sound.h"
#include "firmware/storage/spi/system_spi.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/usb/usb_touch.h"

#include <algorithm>
#include <cstdio>

namespace fw {

volatile uint8_t TOUCH_GETIRQTRIS = 0;
bool calibrate = false;

namespace {

constexpr int kFt6336Address = 0x38;
constexpr int kGt911Status = 0x814E;
constexpr int kGt911FirstPoint = 0x8150;
constexpr int kGt911MostPoints = 5;
constexpr uint64_t kGt911ReleaseUs = 60'000;

// GPIO numbers that InitTouch works out from the pin numbers in Option; 0 when a pin is not set.
int TOUCH_CS_PIN = 0, TOUCH_IRQ_PIN = 0;

// GT911ResetProbe replaces this with the address at which the controller answered.
int gt911_addr = 0x14;
int gt911_x[kGt911MostPoints], gt911_y[kGt911MostPoints];
int gt911_points = 0;
bool gt911_down = false;
// When the first "no touch" report came, in microseconds; 0 while no release is pending.
uint64_t gt911_up_us = 0;

// Keeps the periodic touch check off the pins while `read` runs. Begun and ended in one place rather than by a guard
// object: an error leaves by a long jump, which would never run its destructor.
template <typename Read>
int WhileReading(Read read)
{
    TOUCH_GETIRQTRIS = 0;
    const int result = read();
    TOUCH_GETIRQTRIS = 1;
    return result;
}

bool HasTouchPins()
{
    return Option.TOUCH_CS || Option.TOUCH_IRQ;
}

// The pen-interrupt pin is pulled low by a touch.
bool PenIsUp()
{
    return gpio_get(TOUCH_IRQ_PIN);
}

// The GT911's state comes from polling it over I2C; the other kinds are judged by the interrupt
// pin alone.
bool TouchIsDown()
{
    if (Option.TOUCH_CAP == kTouchGT911)
        return GT911TouchDown() != 0;
    return Option.TOUCH_IRQ && !PenIsUp();
}

void TDelay()
{
    WaitTicks(TicksFor20ths(4));
}

// Slow panels share the bus with a controller that needs its slower clock.
int TouchSpeedRow()
{
    const int type = Option.DISPLAY_TYPE;
    const bool is_slow = type >= 37 && type <= 54 && type != 43 && type != 50 && type != 51 && type != 54;
    return is_slow ? kSlowTouchSpeed : kTouchSpeed;
}

// The first pin of a list that is in use raises the error.
void CheckTouchPinsFree(int first, int second, int click)
{
    // A pin of 0 was not given and is skipped.
    for (const int pin : {first, second, click})
        if (pin)
            CheckPinIsFree(pin);
}

// With zero 200 and scale 0.125, raw 600 gives pixel 50. A negative scale serves an axis that runs
// backwards: zero 3800, scale -0.125 and raw 3000 give 100. A result off the display becomes -1
// and is not clamped to the edge.
int PixelOf(int raw, int zero, float scale, int limit)
{
    const int pixel = static_cast<int>((raw - zero) * scale);
    return pixel >= 0 && pixel < limit ? pixel : -1;
}

// Only the raw value of the wanted axis is used, so a caller may pass 0 for the other.
int Calibrated(int raw_x, int raw_y, int axis)
{
    if (axis == 1)
        return PixelOf(raw_y, Option.TOUCH_YZERO, Option.TOUCH_YSCALE, VRes);
    return PixelOf(raw_x, Option.TOUCH_XZERO, Option.TOUCH_XSCALE, HRes);
}

// The raw X and Y of an FT6336 touch (0 or 1) from its four registers.
Point Ft6336Raw(int index)
{
    uint8_t bytes[4] = {};
    // The second touch has the same layout six registers further on.
    const uint8_t first = index ? 0x09 : 0x03;
    for (int n = 0; n < 4; ++n)
        bytes[n] = readRegister8(kFt6336Address, static_cast<uint8_t>(first + n));
    // The high byte holds four coordinate bits, and the rest is masked off: 0x81 and 0x2C give 1 *
    // 256 + 44 = 300.
    return {(bytes[0] & 0x0F) * 256 + bytes[1], (bytes[2] & 0x0F) * 256 + bytes[3]};
}

int Ft6336Count()
{
    // Ft6336Raw knows two touches, so a higher count is cut to 2.
    return std::min(readRegister8(kFt6336Address, 0x02) & 0x0F, 2);
}

void InitFt6336()
{
    // For this panel the TOUCH_CS pin is the reset line: a low pulse, then a long wait before the
    // registers are read.
    gpio_put(GpioOf(Option.TOUCH_CS), false);
    sleep_ms(1);
    gpio_put(GpioOf(Option.TOUCH_CS), true);
    sleep_ms(500);
    // An unexpected identity is only reported; the setup carries on regardless.
    if (readRegister8(kFt6336Address, 0xA8) != 0x11)
        KXPrintString("Touch panel ID not found\r\n");
    const int chip = readRegister8(kFt6336Address, 0xA3);
    if (chip != 0x06 && chip != 0x36 && chip != 0x64)
        KXPrintf("%X Touch panel not found\r\n", chip);
    WriteRegister8(kFt6336Address, 0x00, 0);
    WriteRegister8(kFt6336Address, 0xA4, 0);
    WriteRegister8(kFt6336Address, 0x86, 0);
    WriteRegister8(kFt6336Address, 0x80, Option.THRESHOLD_CAP);
    WriteRegister8(kFt6336Address, 0x88, 1);
}

void InitGt911()
{
    // The second address is tried only if the first gives no answer. When both fail, the address
    // returns to its default, because an earlier start may have changed it.
    if (!GT911ResetProbe(1, 0x14) && !GT911ResetProbe(0, 0x5D)) {
        gt911_addr = 0x14;
        KXPrintString("GT911 touch panel not found\r\n");
    }
    Write8Register16(gt911_addr, kGt911Status, 0);
    gt911_points = 0;
}

} // namespace

bool TouchIsCalibrated()
{
    // There are two uncalibrated states: the marker value, and both zeros at 0 as ConfigTouch
    // leaves them. One zero point of 0 beside a nonzero one is a calibration.
    if (Option.TOUCH_XZERO == kTouchNotCalibrated)
        return false;
    return Option.TOUCH_XZERO != 0 || Option.TOUCH_YZERO != 0;
}

void ConfigTouch(Text text)
{
    int kind = kTouchResistive;
    if (Text rest = checkstring(text, "FT6336")) {
        kind = kTouchFT6336;
        text = rest;
    } else if (Text rest = checkstring(text, "GT911")) {
        kind = kTouchGT911;
        text = rest;
    }
    const bool is_capacitive = kind != kTouchResistive;
    if (is_capacitive && !HasSystemI2c())
        error("System I2C not set");
    // Items include the commas, so two pins make 3, a click pin makes 5 and a capacitive panel's
    // threshold makes 7.
    const Arguments args(text, 4);
    if (!is_capacitive) {
        if (!Option.SYSTEM_CLK)
            StandardError(Err::NoSystemSpi);
        if (args.items() != 3 && args.items() != 5)
            StandardError(Err::ArgumentCount);
    } else if (args.items() < 3) {
        StandardError(Err::ArgumentCount);
    }
    const int first = getpinarg(args[0]);
    const int second = getpinarg(args[1]);
    const int click = args.Has(2) ? getpinarg(args[2]) : 0;
    const int threshold = is_capacitive && args.items() == 7 ? static_cast<int>(args.Int(3, 0, 255)) : 50;
    if (!is_capacitive && args.items() == 7)
        StandardError(Err::ArgumentCount);
    // Comes before the first write to Option, so a pin already in use leaves the old settings
    // intact.
    CheckTouchPinsFree(first, second, click);

    Option.TOUCH_Click = static_cast<uint8_t>(click);
    Option.TOUCH_CAP = static_cast<int8_t>(kind);
    Option.THRESHOLD_CAP = static_cast<uint8_t>(threshold);
    // The order of the pins depends on the kind: a capacitive panel is given interrupt then reset,
    // a resistive one chip select then interrupt.
    Option.TOUCH_CS = static_cast<uint8_t>(is_capacitive ? second : first);
    Option.TOUCH_IRQ = static_cast<uint8_t>(is_capacitive ? first : second);
    // Discards the old calibration, so GetTouchN answers -1 for the panel until a new one is
    // stored.
    Option.TOUCH_XZERO = Option.TOUCH_YZERO = 0;
}

void InitTouch()
{
    TOUCH_CS_PIN = Option.TOUCH_CS ? GpioOf(Option.TOUCH_CS) : 0;
    TOUCH_IRQ_PIN = Option.TOUCH_IRQ ? GpioOf(Option.TOUCH_IRQ) : 0;
    if (Option.TOUCH_CAP == kTouchFT6336) {
        if (Option.TOUCH_IRQ && HasSystemI2c())
            InitFt6336();
    } else if (Option.TOUCH_CAP == kTouchGT911) {
        if (Option.TOUCH_IRQ && Option.TOUCH_CS && HasSystemI2c())
            InitGt911();
    } else if (Option.TOUCH_CS) {
        PrimeTouchController();
    }
    TOUCH_GETIRQTRIS = 1;
}

void PrimeTouchController()
{
    // Both readings are thrown away; the controller only has to have been through its conversions.
    GetTouchValue(kTouchCommandY);
    GetTouchAxis(kTouchCommandY);
}

int GetTouchValue(int command)
{
    return WhileReading([&] {
        SPISpeedSet(TouchSpeedRow());
        gpio_set_dir(TOUCH_CS_PIN, GPIO_OUT);
        // A combined select line picks the touch controller when driven high, a line of its own
        // when driven low. The combined line is released below by turning the pin into an input.
        gpio_put(TOUCH_CS_PIN, Option.CombinedCS != 0);
        TDelay();
        xchg_byte(static_cast<uint8_t>(command));
        const int high = xchg_byte(0);
        const int low = xchg_byte(0);
        if (Option.CombinedCS)
            gpio_set_dir(TOUCH_CS_PIN, false);
        else
            ClearCS(Option.TOUCH_CS);
        ProcessWeb(1);
        // The 12-bit result sits three bits up in the 16 bits read: 0x40 and 0x08 make 0x4008, and
        // dividing by 8 gives 0x801, or 2049.
        return ((high * 256 + low) / 8) & 0xFFF;
    });
}

// Leaves out the two lowest and two highest samples so that spikes don't count: 10, 500, 502, 504,
// 506, 508, 900, 4095 gives the mean of 502 to 508, 505.
int MiddleMean(const int (&samples)[8])
{
    int sorted[8];
    std::copy(std::begin(samples), std::end(samples), sorted);
    std::sort(std::begin(sorted), std::end(sorted));
    return (sorted[2] + sorted[3] + sorted[4] + sorted[5]) / 4;
}

int GetTouchAxis(int command)
{
    return WhileReading([&] {
        gpio_pull_down(TOUCH_IRQ_PIN);
        // The first conversion after a change of channel is dropped, and the eight samples follow.
        GetTouchValue(command);
        int samples[8];
        for (int& sample : samples) {
            sample = GetTouchValue(command);
            // Eight conversions take a while, so sound playback is served between them.
            checkWAVinput();
        }
        GetTouchValue(kTouchCommandY);
        // With the pull-up back, the line of an untouched panel reads high, as PenIsUp expects.
        gpio_pull_up(TOUCH_IRQ_PIN);
        return MiddleMean(samples);
    });
}

// Gives the raw value, with neither exchange of axes nor scaling, which is what GetCalibration
// needs.
int GetTouchAxisCap(int axis)
{
    return WhileReading([&] {
        if (Option.TOUCH_CAP == kTouchGT911) {
            GT911Poll();
            return axis == 1 ? gt911_y[0] : gt911_x[0];
        }
        const Point raw = Ft6336Raw(0);
        return axis == 1 ? raw.y : raw.x;
    });
}

// What GetTouchN gives, read while the touch check is kept off the pins.
static int ReadTouchN(int index, int axis)
{
    const bool swaps = Option.TOUCH_SWAPXY != 0;
    if (Option.TOUCH_CAP == kTouchGT911) {
        GT911Poll();
        // gt911_down outlasts the finger by the release time, so the last point is still reported
        // during it.
        if (!gt911_down || index < 0 || index >= std::min(gt911_points, kGt911MostPoints))
            return -1;
        const int x = gt911_x[index], y = gt911_y[index];
        return swaps ? Calibrated(y, x, axis) : Calibrated(x, y, axis);
    }
    if (PenIsUp())
        return -1;
    if (Option.TOUCH_CAP == kTouchFT6336) {
        if (index < 0 || index > 1 || index >= Ft6336Count())
            return -1;
        const Point raw = Ft6336Raw(index);
        return swaps ? Calibrated(raw.y, raw.x, axis) : Calibrated(raw.x, raw.y, axis);
    }
    if (index != 0)
        return -1;
    // A swapped panel reads X on the channel that is otherwise Y.
    const bool wants_y = axis == 1;
    // The inequality acts as an exclusive or: on a swapped panel, X gives false != true and so
    // sends the Y command.
    const int command = wants_y != swaps ? kTouchCommandY : kTouchCommandX;
    const int raw = GetTouchAxis(command);
    return wants_y ? Calibrated(0, raw, 1) : Calibrated(raw, 0, 0);
}

int GetTouchN(int index, int axis)
{
    if constexpr (kEdition.has_usb_host) {
        if (usb_touch_present)
            return UsbTouchN(index, axis);
    }
    if (!HasTouchPins() || !TouchIsCalibrated())
        return -1;
    return WhileReading([&] { return ReadTouchN(index, axis); });
}

int GetTouch(int axis)
{
    // The axis argument also carries the finger: kTouchSecondFinger | 1 asks for Y of finger index
    // 1.
    return GetTouchN(axis & kTouchSecondFinger ? 1 : 0, axis & ~kTouchSecondFinger);
}

int GetTouchCount()
{
    if constexpr (kEdition.has_usb_host) {
        if (usb_touch_present)
            return usb_touch_active ? usb_touch_count : 0;
    }
    if (!HasTouchPins() || !TouchIsCalibrated())
        return 0;
    if (Option.TOUCH_CAP == kTouchGT911) {
        GT911Poll();
        return gt911_down ? std::min(gt911_points, kGt911MostPoints) : 0;
    }
    if (PenIsUp())
        return 0;
    return Option.TOUCH_CAP == kTouchFT6336 ? Ft6336Count() : 1;
}

void GT911Poll()
{
    const uint8_t status = read8Register16(gt911_addr, kGt911Status);
    // The top bit marks a fresh report. Without it nothing is new, and the kept points and state
    // stand.
    if (status & 0x80) {
        const int points = status & 0x0F;
        if (points >= 1 && points <= kGt911MostPoints) {
            for (int i = 0; i < points; ++i) {
                uint8_t bytes[4] = {};
                // Records lie 8 bytes apart and begin with X then Y, low byte first: 0x2C, 0x01 is
                // 300.
                readNRegister16(gt911_addr, static_cast<uint16_t>(kGt911FirstPoint + 8 * i), bytes, 4);
                gt911_x[i] = bytes[0] | bytes[1] << 8;
                gt911_y[i] = bytes[2] | bytes[3] << 8;
            }
            gt911_points = points;
            gt911_down = true;
            // A touch within the release time cancels the pending release, so a brief dropout does
            // not split one press into two.
            gt911_up_us = 0;
        } else if (!gt911_up_us) {
            // Only the first empty report starts the clock; later ones must not restart it, or the
            // release would keep moving away.
            gt911_up_us = time_us_64();
        }
        // Clearing the status hands the buffer back to the controller for its next report.
        Write8Register16(gt911_addr, kGt911Status, 0);
    }
    // The controller says "no touch" at once; a release counts only once that has lasted.
    if (gt911_up_us && time_us_64() - gt911_up_us >= kGt911ReleaseUs) {
        gt911_down = false;
        gt911_points = 0;
        gt911_up_us = 0;
    }
}

int GT911TouchDown()
{
    if (Option.TOUCH_CAP != kTouchGT911)
        return 0;
    GT911Poll();
    return gt911_down ? 1 : 0;
}

int GT911ResetProbe(int level, int address)
{
    const unsigned reset = GpioOf(Option.TOUCH_CS);
    const unsigned interrupt = GpioOf(Option.TOUCH_IRQ);
    gpio_set_dir(reset, GPIO_OUT);
    gpio_set_dir(interrupt, GPIO_OUT);
    gpio_put(reset, false);
    gpio_put(interrupt, false);
    busy_wait_us(200);
    // The level on the interrupt line while reset rises selects the I2C address: high for 0x14,
    // low for 0x5D. It is therefore set before the reset line goes high and held for a while
    // after.
    gpio_put(interrupt, level != 0);
    busy_wait_us(200);
    gpio_put(reset, true);
    sleep_ms(6);
    gpio_put(interrupt, false);
    sleep_ms(50);
    // The controller drives this line from here on, so the pin has to stop being an output.
    gpio_set_dir(interrupt, false);
    gpio_pull_up(interrupt);
    uint8_t id[4] = {};
    readNRegister16(address, 0x8140, id, 4);
    if (id[0] != '9' || id[1] != '1' || id[2] != '1')
        return 0;
    // Stored only after the ID has matched; a failed probe leaves the former address.
    gt911_addr = address;
    return 1;
}

Point GetCalibration(int x, int y)
{
    constexpr int kArm = 22;
    constexpr int kRing = 15;
    // Set and cleared here, not by a guard object, since CheckAbort below may leave by a long jump.
    calibrate = true;

    ClearScreen(kBlack);
    const int half_line = GetFontHeight(FontCode(2)) / 2;
    const Justification centred = {Horizontal::Centre, Vertical::Middle};
    GUIPrintString(HRes / 2, VRes / 2 - half_line, FontCode(2), centred, kWhite, kBlack, "Touch Target");
    GUIPrintString(HRes / 2, VRes / 2 + half_line, FontCode(2), centred, kWhite, kBlack, "and Hold");
    DrawLine(x - kArm, y - kArm, x + kArm, y + kArm, 1, kWhite);
    DrawLine(x - kArm, y + kArm, x + kArm, y - kArm, 1, kWhite);
    DrawCircle(x, y, kRing, 1, kWhite, -1, 1.0);

    while (!TouchIsDown()) {
        CheckAbort();
        sleep_ms(1);
    }
    Point raw;
    if (Option.TOUCH_CAP != kTouchResistive) {
        // Lets the finger settle before the five readings are averaged.
        sleep_ms(100);
        int sum_x = 0, sum_y = 0;
        for (int n = 0; n < 5; ++n) {
            sum_x += GetTouchAxisCap(0);
            sum_y += GetTouchAxisCap(1);
        }
        raw = {sum_x / 5, sum_y / 5};
    } else {
        // Fifty rounds on both channels are discarded while the pressure steadies; the averages
        // are taken from the rounds after them.
        for (int n = 0; n < 50; ++n) {
            GetTouchAxis(kTouchCommandX);
            GetTouchAxis(kTouchCommandY);
        }
        int sum_x = 0, sum_y = 0;
        // X on the channel that GetTouch reads for X while the axes are not exchanged, so that the exchange
        // which the calibration finds is the one GetTouch then applies.
        for (int n = 0; n < 50; ++n)
            sum_x += GetTouchAxis(kTouchCommandX);
        for (int n = 0; n < 50; ++n)
            sum_y += GetTouchAxis(kTouchCommandY);
        raw = {sum_x / 50, sum_y / 50};
    }
    ClearScreen(kBlack);
    // Waits for the finger to lift, so that one touch cannot also answer for the next target.
    while (TouchIsDown()) {
        CheckAbort();
        sleep_ms(1);
    }
    sleep_ms(25);
    calibrate = false;
    return raw;
}

TouchWiring ResistiveTouchWiring()
{
    // A GPIO of -1 means that there is no such pin; a combined select line is reported that way
    // too.
    return {.resistive = Option.TOUCH_CAP == kTouchResistive,
            .cs_gpio = Option.CombinedCS || !Option.TOUCH_CS ? -1 : static_cast<int>(GpioOf(Option.TOUCH_CS)),
            .irq_gpio = Option.TOUCH_IRQ ? static_cast<int>(GpioOf(Option.TOUCH_IRQ)) : -1};
}

} // namespace fw
