// The options of the system's I2C and SPI buses, and of the SD card.

#include "firmware/devices/pins/pin_config.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/storage/files/sd_card.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_pins.h"
#include "firmware/system/options/option_store.h"

namespace fw {

namespace {

// The values go straight into SYSTEM_I2C_SLOW, hence true for SLOW.
constexpr KeywordValue<bool> kI2cSpeeds[] = {{"SLOW", true}, {"FAST", false}};

void ConfigureSystemI2c(Text text)
{
    // A non-zero SCL pin stands for a configured bus. To change the pins, the bus must first be
    // disabled.
    if (Option.SYSTEM_I2C_SCL)
        error("I2C already configured");
    const Arguments args(text, 3);
    const auto [sda, scl] = GetFreePins<2>(args);
    if (I2cBlockOf(sda, scl) < 0)
        error("Invalid I2C pins");
    // Without a third argument the bus is FAST. A wrong keyword fails here, before any of the
    // fields is written.
    Option.SYSTEM_I2C_SLOW = args.size() == 3 && GetKeyword(args[2], kI2cSpeeds);
    Option.SYSTEM_I2C_SDA = sda;
    Option.SYSTEM_I2C_SCL = scl;
}

// OPTION SYSTEM I2C sda, scl [, SLOW | FAST] | SLOW | FAST | DISABLE
void SystemI2c(Text text)
{
    if (checkstring(text, "DISABLE")) {
        // The bus must stay while an I2C panel or the clock chip's pins depend on it.
        if (IsI2cPanel(Option.DISPLAY_TYPE) || Option.RTC_Clock || Option.RTC_Data)
            error("In use");
        disable_systemi2c();
    } else if (const auto* speed = MatchKeyword(text, kI2cSpeeds)) {
        // A speed alone keeps the pins as they are.
        Option.SYSTEM_I2C_SLOW = speed->value;
    } else {
        ConfigureSystemI2c(text);
    }
    SaveOptionsAndRestart();
}

void ConfigureSystemSpi(Text text)
{
    const Arguments args(text, 3);
    if (args.size() != 3)
        SyntaxError();
    if (Option.SYSTEM_CLK)
        error("SYSTEM SPI already configured");
    const auto [clock, mosi, miso] = GetFreePins<3>(args);
    const int block = SpiBlockOf(clock, mosi, miso);
    if (block < 0)
        error("Not valid SPI pins");
    // A pin trio may be valid and its SPI block still be claimed, so the block is checked as well
    // as the pins. The options are written only after every check.
    if (block == 0 ? SPI0locked : SPI1locked)
        error("SPI channel already configured");
    Option.SYSTEM_CLK = clock;
    Option.SYSTEM_MOSI = mosi;
    Option.SYSTEM_MISO = miso;
}

// OPTION SYSTEM SPI clock, mosi, miso | DISABLE
void SystemSpi(Text text)
{
    if (checkstring(text, "DISABLE")) {
        // The card is on this bus when it shares the touch chip select, or has a chip select but
        // no clock pin of its own.
        const bool serves_sd_card = Option.CombinedCS || (Option.SD_CS && !Option.SD_CLK_PIN);
        if (serves_sd_card || Option.TOUCH_CS || Option.LCD_CS)
            error("In use");
        disable_systemspi();
    } else {
        ConfigureSystemSpi(text);
    }
    SaveOptionsAndRestart();
}

// OPTION LCD SPI clock, mosi, miso | DISABLE: a bus of the panel's own, which the buffered panels need.
void LcdSpi(Text text)
{
    if (checkstring(text, "DISABLE")) {
        if (Option.LCD_CS)
            error("In use");
        // Releases the pins while their numbers are still in the options. The quiet check skips
        // unusable pins without raising an error.
        for (const uint8_t pin : {Option.LCD_MOSI, Option.LCD_MISO, Option.LCD_CLK}) {
            if (CheckPin(pin, kCheckQuietly))
                ExtCfg(pin, PinMode::Off);
        }
        // Without a bus of its own the panel falls back to the pins of the system SPI.
        Option.LCD_MOSI = Option.SYSTEM_MOSI;
        Option.LCD_MISO = Option.SYSTEM_MISO;
        Option.LCD_CLK = Option.SYSTEM_CLK;
        // Does not return, so DISABLE never reaches the parsing of pins below.
        SaveOptionsAndRestart();
    }
    const Arguments args(text, 3);
    if (args.size() != 3)
        SyntaxError();
    const auto [clock, mosi, miso] = GetFreePins<3>(args);
    if (SpiBlockOf(clock, mosi, miso) < 0)
        error("Not valid SPI pins");
    Option.LCD_CLK = static_cast<uint8_t>(clock);
    Option.LCD_MOSI = static_cast<uint8_t>(mosi);
    Option.LCD_MISO = static_cast<uint8_t>(miso);
    SaveOptionsAndRestart();
}

// Both ways of setting up a card call this, so an existing one has to be disabled first.
void RequireNoSdCard()
{
    if (SDCardHasChipSelect())
        error("SDcard already configured");
}

void RequireSystemSpi()
{
    if (!Option.SYSTEM_CLK)
        StandardError(Err::NoSystemSpi);
}

// OPTION SDCARD DISABLE
void DisableSdCard(Text /*text*/)
{
    // Files are closed and the current drive is moved to A: while the card can still be reached;
    // only then are its pins given up.
    CloseFilesOn(Drive::B);
    if (CurrentDrive == Drive::B)
        CurrentDrive = Drive::A;
    disable_sd();
    // Saved without a restart, unlike the other forms here.
    SaveOptions();
}

// OPTION SDCARD COMBINED CS: the card answers while the touch controller's chip select is high
void CombinedSdCard(Text /*text*/)
{
    RequireNoSdCard();
    RequireSystemSpi();
    if (!Option.TOUCH_CS)
        error("Touch CS pin not configured");
    // SD_CS stays unset. This flag alone tells SystemSpi that the card needs the bus.
    Option.CombinedCS = 1;
    SaveOptionsAndRestart();
}

// OPTION SDCARD cs [, clock, mosi, miso]
void SdCard(Text text)
{
    const Arguments args(text, 4);
    // Either the chip select alone, for a card on the system SPI, or all four pins. Two or three
    // arguments are a syntax error.
    const bool own_bus = args.size() == 4;
    if (!own_bus && args.size() != 1)
        SyntaxError();
    RequireNoSdCard();
    if (!own_bus)
        RequireSystemSpi();
    // With one argument the rest of the array is zero, so clock, mosi and miso become 0, and a
    // zero SD_CLK_PIN is what marks a card on the shared bus.
    const auto [select, clock, mosi, miso] = own_bus ? GetFreePins<4>(args) : std::array<int, 4>{GetFreePin(args[0])};
    Option.SD_CS = select;
    Option.SD_CLK_PIN = clock;
    Option.SD_MOSI_PIN = mosi;
    Option.SD_MISO_PIN = miso;
    Option.SDspeed = kDefaultSdSpeed;
    SaveOptionsAndRestart();
}

// The longer SDCARD forms stand before plain SDCARD, which in a search from the top would take
// DISABLE or COMBINED for a pin.
constexpr OptionForm kForms[] = {
    {"SYSTEM I2C", SystemI2c, Allowed::AtPrompt},
    {"SYSTEM SPI", SystemSpi, Allowed::AtPrompt},
    {"LCD SPI", OnlyIf(kEdition.has_buffered_panels, LcdSpi), Allowed::AtPrompt},
    {"SDCARD DISABLE", DisableSdCard, Allowed::AtPrompt},
    {"SDCARD COMBINED CS", CombinedSdCard, Allowed::AtPrompt},
    {"SDCARD", SdCard, Allowed::AtPrompt},
};

} // namespace

// constinit guarantees that the table is ready before any dynamic initialisation runs.
constinit const OptionForms kBusOptions = kForms;

} // namespace fw
