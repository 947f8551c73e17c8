/*
 * Goes through the option record at start-up and, for the devices that options name, marks their
 * pins as taken and sets direction, level and function. InitReservedIO() calls a chain of steps,
 * which mostly work through Reserve() and its variants for outputs, inputs and peripheral
 * functions. The bus steps also lock their hardware block, publish GPIO numbers in globals such as
 * SD_CLK_PIN, and start I2C, audio and GPS. Order matters: a later step can replace the globals of
 * an earlier one, and the last acts only on a pin that is still free.
 */
#include "firmware/devices/startup/reserved_io.h"

#include "firmware/devices/buses/i2c_bus.h"
#include "firmware/devices/buses/rtc.h"
#include "firmware/devices/gps/gps_receiver.h"
#include "firmware/devices/pins/pin_config.h"
#include "firmware/devices/pins/pin_io.h"
#include "firmware/devices/pwm/backlight.h"
#include "firmware/devices/startup/pin_owners.h"
#include "firmware/devices/startup/radio_pins.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/devices/keyboard/i2c_keyboards.h"
#include "firmware/devices/keyboard/local_keyboard.h"
#include "firmware/sim/sdk/gpio.h"
#include "firmware/sim/sdk/i2c.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/pwm.h"
#include "firmware/sim/sdk/spi.h"
#include "firmware/sound/sound.h"
#include "firmware/storage/spi/system_spi.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

namespace fw {
namespace {

constexpr bool kLow = false;
constexpr bool kHigh = true;

// ---- One pin. An option that is not set names pin 0, and is passed over. ----

bool Reserve(int pin)
{
    if (IsInvalidPin(pin))
        return false;
    ReserveAtBoot(pin);
    gpio_init(GpioOf(pin));
    return true;
}

void DriveOutput(unsigned gpio, bool level, SlewRate slew)
{
    gpio_set_drive_strength(gpio, DriveStrength::Ma8);
    gpio_set_slew_rate(gpio, slew);
    // The level is set before the direction, so the pin never drives the wrong level for a moment.
    gpio_put(gpio, level);
    gpio_set_dir(gpio, GPIO_OUT);
}

void ReserveOutput(int pin, bool level, SlewRate slew = SlewRate::Slow)
{
    if (Reserve(pin))
        DriveOutput(GpioOf(pin), level, slew);
}

void ReserveInput(int pin, bool pull_up)
{
    if (!Reserve(pin))
        return;
    gpio_set_pulls(GpioOf(pin), pull_up, false);
    gpio_set_input_hysteresis_enabled(GpioOf(pin), true);
}

void ReserveFor(GpioFunction function, std::initializer_list<int> pins)
{
    // Pins that are not set are skipped one by one, so a list may hold optional lines such as an
    // unused MISO.
    for (const int pin : pins) {
        if (Reserve(pin))
            gpio_set_function(GpioOf(pin), function);
    }
}

// ---- Buses ----

void LockSpiBlock(int block)
{
    if (block >= 0)
        (block == 0 ? SPI0locked : SPI1locked) = true;
}

// Ready for bit-banging; the bus's driver hands the pins to a hardware block when it first sets a speed.
void ReserveSpiPins(int clock, int mosi, int miso)
{
    ReserveOutput(clock, kLow, SlewRate::Fast);
    ReserveOutput(mosi, kLow, SlewRate::Fast);
    ReserveInput(miso, true);
}

void ReserveSystemSpi()
{
    if (PanelHasOwnSpiBus()) {
        ReserveSpiPins(Option.LCD_CLK, Option.LCD_MOSI, Option.LCD_MISO);
        LockSpiBlock(SpiBlockOf(Option.LCD_CLK, Option.LCD_MOSI, Option.LCD_MISO));
    }
    if (Option.SYSTEM_CLK) {
        ReserveSpiPins(Option.SYSTEM_CLK, Option.SYSTEM_MOSI, Option.SYSTEM_MISO);
        LockSpiBlock(SpiBlockOf(Option.SYSTEM_CLK, Option.SYSTEM_MOSI, Option.SYSTEM_MISO));
        // The card shares the system bus by default; ReserveSdCard() runs later and replaces the
        // SD_ trio alone when the card has pins of its own.
        SD_CLK_PIN = SPI_CLK_PIN = GpioOf(Option.SYSTEM_CLK);
        SD_MOSI_PIN = SPI_MOSI_PIN = GpioOf(Option.SYSTEM_MOSI);
        SD_MISO_PIN = SPI_MISO_PIN = GpioOf(Option.SYSTEM_MISO);
    }
}

void StartSystemI2c(int block)
{
    const bool slow = Option.SYSTEM_I2C_SLOW;
    (block == 0 ? I2C0locked : I2C1locked) = true;
    (block == 0 ? I2C0SDApin : I2C1SDApin) = Option.SYSTEM_I2C_SDA;
    (block == 0 ? I2C0SCLpin : I2C1SCLpin) = Option.SYSTEM_I2C_SCL;
    i2c_init(block, slow ? 100'000 : 400'000);
    // I2C devices only pull the lines low, so without pull-ups they would never return high.
    gpio_pull_up(GpioOf(Option.SYSTEM_I2C_SDA));
    gpio_pull_up(GpioOf(Option.SYSTEM_I2C_SCL));
    OpenSystemI2c(block, slow ? 25 : 5);
}

void StartI2cKeyboard()
{
    constexpr int kPauseUs = 2000;
    if (Option.KeyboardConfig != kKeyboardI2C && Option.KeyboardConfig != kKeyboardSlatewise)
        return;
    const auto poll = Option.KeyboardConfig == kKeyboardI2C ? CheckI2CKeyboard : CheckSlatewiseKeyboard;
    for (const bool phase : {false, true}) {
        poll(true, phase);
        uSec(kPauseUs);
    }
}

void ReserveSystemI2c()
{
    if (!Option.SYSTEM_I2C_SDA)
        return;
    if (const int block = I2cBlockOf(Option.SYSTEM_I2C_SDA, Option.SYSTEM_I2C_SCL); block >= 0) {
        ReserveFor(GpioFunction::I2c, {Option.SYSTEM_I2C_SCL, Option.SYSTEM_I2C_SDA});
        StartSystemI2c(block);
    } else {
        // Pins without a common I2C block cannot carry the bus, so the option is cleared and reads
        // as not set from here on.
        Option.SYSTEM_I2C_SDA = Option.SYSTEM_I2C_SCL = 0;
    }
    if (Option.RTC)
        RtcGetTime(true);
    StartI2cKeyboard();
}

// ---- Displays, touch and the SD card ----

void ReserveParallelPanel()
{
    if (ParallelBusWidth() == 0)
        return;
    // These four options hold GPIO numbers, while SSD_DATA holds a pin; hence PinAtGpio() here and
    // GpioOf() below. A number that is no GPIO becomes pin 0 and is skipped.
    for (const int gpio : std::initializer_list<int>{Option.SSD_DC, Option.SSD_RESET, Option.SSD_WR, Option.SSD_RD})
        ReserveOutput(PinAtGpio(gpio), kHigh);
    for (int line = 0; line < ParallelBusWidth(); ++line) {
        // Data lines run on consecutive GPIOs: from GP0 with a width of 8 they are GP0 to GP7.
        const int pin = PinAtGpio(GpioOf(Option.SSD_DATA) + line);
        ReserveOutput(pin, kHigh);
        // The panel's memory is read back over the same lines.
        if (pin != 0)
            gpio_set_input_enabled(GpioOf(pin), true);
    }
    dobacklight();
}

void ReserveSpiPanel()
{
    if (!Option.LCD_CD)
        return;
    // The ST7920 has no D/C line: its chip select, which is active high, takes that place.
    const bool is_st7920 = Option.DISPLAY_TYPE == kST7920;
    // Either way the panel starts deselected: low for the active-high select of the ST7920, high
    // on LCD_CS for the others.
    ReserveOutput(Option.LCD_CD, is_st7920 ? kLow : kHigh);
    if (!is_st7920)
        ReserveOutput(Option.LCD_CS, kHigh);
    ReserveOutput(Option.LCD_Reset, kLow);
    LCD_CD_PIN = GpioOf(Option.LCD_CD);
    LCD_CS_PIN = Option.LCD_CS ? GpioOf(Option.LCD_CS) : 0;
    LCD_Reset_PIN = GpioOf(Option.LCD_Reset);
    dobacklight();
}

void ReserveTouch()
{
    if (!Option.TOUCH_CS && !Option.TOUCH_IRQ)
        return;
    // A combined chip select picks the card when high, the controller when low, and neither when it floats.
    if (Option.CombinedCS)
        Reserve(Option.TOUCH_CS);
    else
        ReserveOutput(Option.TOUCH_CS, kHigh);
    ReserveInput(Option.TOUCH_IRQ, true);
    ReserveOutput(Option.TOUCH_Click, kLow);
}

void ReserveSdCard()
{
    // With a combined line there is no separate card select to drive; TOUCH_CS serves both, and
    // ReserveTouch() leaves it floating.
    if (!Option.CombinedCS)
        ReserveOutput(Option.SD_CS, kHigh);
    // Without a clock pin of its own the card stays on the pins that ReserveSystemSpi() published.
    if ((!Option.SD_CS && !Option.CombinedCS) || !Option.SD_CLK_PIN)
        return;
    ReserveSpiPins(Option.SD_CLK_PIN, Option.SD_MOSI_PIN, Option.SD_MISO_PIN);
    SD_CLK_PIN = GpioOf(Option.SD_CLK_PIN);
    SD_MOSI_PIN = GpioOf(Option.SD_MOSI_PIN);
    SD_MISO_PIN = GpioOf(Option.SD_MISO_PIN);
}

// ---- Audio ----

void ReserveAudioSpi(bool has_codec)
{
    ReserveOutput(Option.AUDIO_CS_PIN, kHigh);
    ReserveFor(GpioFunction::Spi, {Option.AUDIO_CLK_PIN, Option.AUDIO_MOSI_PIN, Option.AUDIO_MISO_PIN});
    const int block = SpiBlockOf(Option.AUDIO_CLK_PIN, Option.AUDIO_MOSI_PIN);
    if (block < 0)
        return;
    LockSpiBlock(block);
    // A codec is set up for bytes at a slow 200 kHz; a plain converter takes 16-bit samples at 16
    // MHz.
    spi_init(block, has_codec ? 200'000 : 16'000'000);
    if (has_codec)
        spi_set_format(block, 8, false, false);
    else
        spi_set_format(block, 16, true, true);
}

// The audio slice wraps once for each sample. A codec keeps its own time, and starts the slice only while it is fed.
void StartSampleClock(bool has_codec)
{
    constexpr int kSampleRate = 44'100;
    const unsigned slice = Option.AUDIO_SLICE;
    if (slice >= kPwmSlices)
        return;

    // CPU_Speed is in kHz: 150,000 gives 3401 cycles per sample, so top is 3400, since the counter
    // also counts 0.
    const auto top = static_cast<uint16_t>(int64_t{Option.CPU_Speed} * 1000 / kSampleRate - 1);
    pwm_set_wrap(slice, top);
    if (Option.AUDIO_L)
        pwm_set_both_levels(slice, top / 2, top / 2);
    InitAudioOutput(top);

    // A wrap left pending would fire as soon as the interrupt is enabled, so it is cleared and the
    // handler installed first.
    pwm_clear_irq(slice);
    irq_set_exclusive_handler(PWM_IRQ_WRAP_0, on_pwm_wrap);
    irq_set_enabled(PWM_IRQ_WRAP_0, true);
    if (!has_codec)
        pwm_set_enabled(slice, true);
}

void ReserveAudio()
{
    if (!Option.AUDIO_L && !Option.AUDIO_CLK_PIN)
        return;
    // AUDIO_L means PWM output and excludes SPI. Among SPI devices only a codec talks back, so a
    // MISO pin tells it from a plain converter.
    const bool has_codec = !Option.AUDIO_L && Option.AUDIO_MISO_PIN;
    if (Option.AUDIO_L)
        ReserveFor(GpioFunction::Pwm, {Option.AUDIO_L, Option.AUDIO_R});
    else
        ReserveAudioSpi(has_codec);
    if (has_codec) {
        ReserveInput(Option.AUDIO_DREQ_PIN, false);
        ReserveOutput(Option.AUDIO_DCS_PIN, kHigh);
        ReserveOutput(Option.AUDIO_RESET_PIN, kLow);
    }
    StartSampleClock(has_codec);
}

// ---- Serial lines, keyboards and the power supply ----

void ReserveSerialLines()
{
    if (Option.GPSTX) {
        ReserveFor(GpioFunction::Uart, {Option.GPSTX, Option.GPSRX});
        // The TX pin decides the UART: one that can carry UART0's TX means block 0, otherwise
        // block 1.
        StartGpsUart(PinCan(Option.GPSTX, kCanUart0Tx) ? 0 : 1, Option.GPSBaud);
    }
    if (Option.SerialConsole)
        ReserveFor(GpioFunction::Uart, {Option.SerialTX, Option.SerialRX});
}

void ReservePs2Devices()
{
    // The test relies on the order of the keyboard constants: all but kNoKeyboard below
    // kKeyboardI2C are taken as PS/2.
    if (Option.KeyboardConfig != kNoKeyboard && Option.KeyboardConfig < kKeyboardI2C) {
        ReserveInput(Option.KEYBOARD_CLOCK, true);
        ReserveInput(Option.KEYBOARD_DATA, true);
    }
    if (Option.MOUSE_CLOCK) {
        ReserveAtBoot(Option.MOUSE_CLOCK);
        ReserveAtBoot(Option.MOUSE_DATA);
    }
}

void ReserveLocalKeyboard()
{
    // The RP2350A has only GP0 to GP29, but the LED is on GP45 and the lines run from GP26 to
    // GP40.
    if (!Option.LOCAL_KEYBOARD || rp2350a)
        return;
    ExtCfg(PINMAP[kKeyboardLedGpio], PinMode::DigitalOut);
    ReserveAtBoot(PINMAP[kKeyboardLedGpio]);
    for (int line = 0; line < kKeyboardRows + kKeyboardColumns; ++line) {
        const int pin = PINMAP[kKeyboardFirstRowGpio + line];
        ExtCfg(pin, PinMode::DigitalIn, static_cast<int>(PinOp::OpenCollectorRelease));
        ReserveAtBoot(pin);
    }
    LocalKeyboardWired = true;
}

// GP23 chooses between the board's quiet and its economical power conversion (OPTION POWER).
void SetRegulatorMode()
{
    constexpr unsigned kRegulatorModeGpio = 23;
    // A pin that an earlier step took is no longer Off, so this step has to run last to leave it
    // alone.
    if (!kEdition.has_buffered_panels || !rp2350a || Option.AllPins || !PinIs(PINMAP[kRegulatorModeGpio], PinMode::Off))
        return;
    gpio_init(kRegulatorModeGpio);
    DriveOutput(kRegulatorModeGpio, Option.PWM, SlewRate::Slow);
}

} // namespace

void InitReservedIO()
{
    if constexpr (kEdition.has_buffered_panels)
        ReserveLocalKeyboard();
    // Marked only: the gpio_init() in Reserve() would undo a chip select function already set on
    // it.
    ReserveAtBoot(Option.PSRAM_CS_PIN);
    ReserveParallelPanel();
    ReserveSpiPanel();
    ReserveTouch();
    ReserveSystemI2c();
    ReserveSystemSpi();
    ReserveSdCard();
    ReserveAudio();
    ReserveSerialLines();
    ReservePs2Devices();
    if constexpr (kHasRadioPins)
        ReserveCYW43Pins();
    SetRegulatorMode();
}

} // namespace fw
