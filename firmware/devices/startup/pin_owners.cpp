/*
 * Turns a physical pin into the name of the option that occupies it, for messages about a pin that
 * is taken. pinsearch asks one function per group of hardware in a fixed order, and the first name
 * found wins. Each group first checks that the edition, display type or option that gives it its
 * pins applies, and returns nullptr when it doesn't. Pins that options name one by one go through
 * FindOwner, and runs of consecutive GPIOs through FindInRun. Nothing is cached, so the answers
 * follow the current Option record.
 */
#include "firmware/devices/startup/pin_owners.h"

#include <span>

#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/startup/radio_pins.h"
#include "firmware/devices/startup/reserved_io.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/system/options/option_record.h"

namespace fw {
namespace {

// The display types that only the editions with buffered panels have.
constexpr int kFirstVga222Type = 59;
constexpr int kLastVga222Type = 79;
constexpr int kFirstBuffered12BitType = 88;
constexpr int kFirstBuffered16BitType = 92;
constexpr int kFirstBuffered8BitType = 96;

// An option that names one pin.
struct Owner {
    const char* name;
    int pin;
};

// Compares in list order, so a pin that two options share gets the earlier name.
const char* FindOwner(int pin, std::initializer_list<Owner> owners)
{
    for (const Owner& owner : owners) {
        if (owner.pin == pin)
            return owner.name;
    }
    return nullptr;
}

// The names belong to the GPIOs from that of `first_pin` on.
const char* FindInRun(int pin, int first_pin, std::span<const char* const> names)
{
    // The unsigned index covers both ends of the run with one comparison: a pin three GPIOs below
    // the first wraps to a huge number and fails. With a first GPIO of 8, GPIO 10 gets names[2]. A
    // first pin of 0 means that the option is unset.
    const size_t index = GpioOf(pin) - GpioOf(first_pin);
    return first_pin != 0 && index < names.size() ? names[index] : nullptr;
}

const char* SpiPanelOwner(int pin)
{
    return FindOwner(pin, {{"LCD DC", Option.LCD_CD},
                           {"LCD CS", Option.LCD_CS},
                           {"LCD RD", Option.LCD_RD},
                           {"LCD Reset", Option.LCD_Reset},
                           {"LCD BACKLIGHT", Option.DISPLAY_BL}});
}

const char* ParallelPanelOwner(int pin)
{
    static constexpr const char* kDataLines[] = {"SSD D0",  "SSD D1",  "SSD D2",  "SSD D3", "SSD D4",  "SSD D5",
                                                 "SSD D6",  "SSD D7",  "SSD D8",  "SSD D9", "SSD D10", "SSD D11",
                                                 "SSD D12", "SSD D13", "SSD D14", "SSD D15"};
    if (ParallelBusWidth() == 0)
        return nullptr;
    // These four options hold GPIO numbers and need converting, while SSD_DATA below is already a
    // physical pin.
    const char* control = FindOwner(pin, {{"SSD DC", PinAtGpio(Option.SSD_DC)},
                                          {"SSD WR", PinAtGpio(Option.SSD_WR)},
                                          {"SSD RD", PinAtGpio(Option.SSD_RD)},
                                          {"SSD RESET", PinAtGpio(Option.SSD_RESET)}});
    // Only as many data lines as the bus is wide are named, so on an 8-bit panel the pins after
    // SSD D7 stay free for other owners.
    return control ? control : FindInRun(pin, Option.SSD_DATA, std::span(kDataLines).first(ParallelBusWidth()));
}

const char* DeviceOwner(int pin)
{
    // The I2S word clock has no option of its own: it is always the GPIO after the bit clock.
    return FindOwner(pin, {
                              {"KEYBOARD CLOCK", Option.KEYBOARD_CLOCK},
                              {"KEYBOARD DATA", Option.KEYBOARD_DATA},
                              {"MOUSE CLOCK", Option.MOUSE_CLOCK},
                              {"MOUSE DATA", Option.MOUSE_DATA},
                              {"CONSOLE TX", Option.SerialTX},
                              {"CONSOLE RX", Option.SerialRX},
                              {"GPS TX", Option.GPSTX},
                              {"GPS RX", Option.GPSRX},
                              {"AUDIO R", Option.AUDIO_R},
                              {"AUDIO L", Option.AUDIO_L},
                              {"AUDIO SPI CLK", Option.AUDIO_CLK_PIN},
                              {"AUDIO SPI MISO", Option.AUDIO_MISO_PIN},
                              {"AUDIO SPI MOSI", Option.AUDIO_MOSI_PIN},
                              {"AUDIO CS", Option.AUDIO_CS_PIN},
                              {"AUDIO DREQ", Option.AUDIO_DREQ_PIN},
                              {"AUDIO DCS", Option.AUDIO_DCS_PIN},
                              {"AUDIO RESET", Option.AUDIO_RESET_PIN},
                              {"SYSTEM I2C SCL", Option.SYSTEM_I2C_SCL},
                              {"SYSTEM I2C SDA", Option.SYSTEM_I2C_SDA},
                              {"TOUCH CS", Option.TOUCH_CS},
                              {"TOUCH IRQ", Option.TOUCH_IRQ},
                              {"SD CS", Option.SD_CS},
                              {"SD CLK", Option.SD_CLK_PIN},
                              {"SD MISO", Option.SD_MISO_PIN},
                              {"SD MOSI", Option.SD_MOSI_PIN},
                              {"SPI SYSTEM CLK", Option.SYSTEM_CLK},
                              {"SPI SYSTEM MOSI", Option.SYSTEM_MOSI},
                              {"SPI SYSTEM MISO", Option.SYSTEM_MISO},
                              {"I2S DATA", Option.audio_i2s_data},
                              {"I2S BCLK", Option.audio_i2s_bclk},
                              {"I2S LRCK", PinAtGpio(GpioOf(Option.audio_i2s_bclk) + 1)},
                              {"PSRAM CS", Option.PSRAM_CS_PIN},
                          });
}

const char* PanelBusOwner(int pin)
{
    // On a shared bus these pins are the system SPI's, and DeviceOwner names them as such.
    if (!PanelHasOwnSpiBus())
        return nullptr;
    return FindOwner(
        pin, {{"SPI LCD CLK", Option.LCD_CLK}, {"SPI LCD MOSI", Option.LCD_MOSI}, {"SPI LCD MISO", Option.LCD_MISO}});
}

const char* Vga222Owner(int pin)
{
    static constexpr const char* kSyncLines[] = {"VGA HSYNC", "VGA VSYNC"};
    static constexpr const char* kColourLines[] = {"VGA BLUE L",  "VGA BLUE H", "VGA GREEN L",
                                                   "VGA GREEN H", "VGA RED L",  "VGA RED H"};
    if (!kEdition.has_buffered_panels || Option.DISPLAY_TYPE < kFirstVga222Type ||
        Option.DISPLAY_TYPE > kLastVga222Type)
        return nullptr;
    // VSYNC is the GPIO after HSYNC, and the colours are six GPIOs in a row from the low blue bit,
    // so two options describe all eight pins.
    const char* sync = FindInRun(pin, Option.VGA_HSYNC, kSyncLines);
    return sync ? sync : FindInRun(pin, Option.VGA_BLUE, kColourLines);
}

// The RP2040 VGA boards: sync on two pins, then one blue, two green and one red.
const char* VgaOwner(int pin)
{
    static constexpr const char* kSyncLines[] = {"VGA HSYNC", "VGA VSYNC"};
    static constexpr const char* kColourLines[] = {"VGA BLUE", "VGA GREEN L", "VGA GREEN H", "VGA RED"};
    if (!kEdition.has_vga)
        return nullptr;
    const char* sync = FindInRun(pin, Option.VGA_HSYNC, kSyncLines);
    return sync ? sync : FindInRun(pin, Option.VGA_BLUE, kColourLines);
}

// The HDMI boards: four differential pairs on GP12 to GP19, each option naming the offset of its pair.
const char* HdmiOwner(int pin)
{
    if (!kEdition.has_hdmi)
        return nullptr;
    // The lower GPIO of a pair is the positive side. Offset 3 is the negative side of the pair at
    // offset 2, so with HDMId0 at 2 it is "HDMI D0-".
    const int offset = GpioOf(pin) - kFirstHdmiGpio;
    if (offset < 0 || offset >= kHdmiGpioCount)
        return nullptr;
    const bool negative = offset & 1;
    const int pair = offset & ~1;
    return pair == Option.HDMIclock ? (negative ? "HDMI CLK-" : "HDMI CLK+")
           : pair == Option.HDMId0  ? (negative ? "HDMI D0-" : "HDMI D0+")
           : pair == Option.HDMId1  ? (negative ? "HDMI D1-" : "HDMI D1+")
           : pair == Option.HDMId2  ? (negative ? "HDMI D2-" : "HDMI D2+")
                                    : nullptr;
}

const char* LocalKeyboardOwner(int pin)
{
    static constexpr const char* kMatrixLines[kKeyboardRows + kKeyboardColumns] = {
        "KEYBOARD R1", "KEYBOARD R2", "KEYBOARD R3", "KEYBOARD R4", "KEYBOARD R5",
        "KEYBOARD C1", "KEYBOARD C2", "KEYBOARD C3", "KEYBOARD C4", "KEYBOARD C5",
        "KEYBOARD C6", "KEYBOARD C7", "KEYBOARD C8", "KEYBOARD C9", "KEYBOARD C10"};
    if (!kEdition.has_buffered_panels || !Option.LOCAL_KEYBOARD)
        return nullptr;
    // The rows and columns form one unbroken run, so the fifth GPIO after the first row is C1. The
    // LED lies outside it and is compared by itself.
    return pin == PINMAP[kKeyboardLedGpio] ? "KEYBOARD LED"
                                           : FindInRun(pin, PINMAP[kKeyboardFirstRowGpio], kMatrixLines);
}

const char* RadioOwner(int pin)
{
    if (!kHasRadioPins)
        return nullptr;
    // The order of cyw43_gp matters here: power, data, chip select, clock.
    return FindOwner(pin, {{"CYW43 WL_ON", PINMAP[cyw43_gp[0]]},
                           {"CYW43 WL_D", PINMAP[cyw43_gp[1]]},
                           {"CYW43 WL_CS", PINMAP[cyw43_gp[2]]},
                           {"CYW43 WL_CLK", PINMAP[cyw43_gp[3]]}});
}

} // namespace

// Gives 0 for a display without a parallel bus, which callers use as the test for one.
// IsParallelPanel is asked first, so the type ranges below apply only to the buffered panels.
int ParallelBusWidth()
{
    const int type = Option.DISPLAY_TYPE;
    if (IsParallelPanel(type))
        return Has16BitBus(type) ? 16 : 8;
    if (!kEdition.has_buffered_panels || type < kFirstBuffered12BitType)
        return 0;
    // The types run in blocks: 88 to 91 have 12 data lines, 92 to 95 have 16, and from 96 on there
    // are 8.
    return type < kFirstBuffered16BitType ? 12 : type < kFirstBuffered8BitType ? 16 : 8;
}

bool PanelHasOwnSpiBus()
{
    // A clock pin equal to the system SPI's means that the panel shares that bus.
    return kEdition.has_buffered_panels && Option.LCD_CLK && Option.LCD_CLK != Option.SYSTEM_CLK;
}

// Gives 0, the value for no pin, when the number lies outside PINMAP, negative ones included.
int PinAtGpio(int gpio)
{
    return gpio >= 0 && gpio < std::ssize(PINMAP) ? PINMAP[gpio] : 0;
}

const char* pinsearch(int pin)
{
    for (const auto owner_of :
         {SpiPanelOwner, ParallelPanelOwner, DeviceOwner, PanelBusOwner, Vga222Owner, VgaOwner, HdmiOwner,
          LocalKeyboardOwner, RadioOwner}) {
        // Validity is tested before an owner function runs, since several of them convert the pin
        // to its GPIO. An invalid pin therefore ends at "NOT KNOWN", and the result is never null.
        if (const char* name = IsInvalidPin(pin) ? nullptr : owner_of(pin))
            return name;
    }
    return "NOT KNOWN";
}

} // namespace fw
