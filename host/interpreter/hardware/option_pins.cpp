/*
 * Sets, clears and reports the board options that claim pins for the system SPI, the system I2C,
 * the SD card, audio and GPS. Each statement refuses to run inside a program, takes DISABLE if it
 * is there, and otherwise checks its pins before it writes to g_BoardOptions, so a refused
 * statement leaves the options as they were. ApplyOptionPins then derives the pin roles from the
 * options and has to follow each change. The SD card can depend on the system SPI, so those two
 * statements look at each other's options.
 */
#include "host/interpreter/hardware/option_pins.h"

#include "common/text/split.h"
#include "host/devices/models/board_options.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/drive_folders.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/hardware/pins/pin_argument.h"
#include "host/interpreter/storage/drive_paths.h"

#include <algorithm>

namespace host {
namespace {

constexpr size_t kMostAudioPins = 8;

std::string PinInUse(int gp)
{
    return "Pin " + std::to_string(GetPhysicalPin(gp)) + " is already in use";
}

bool IsOnBoard(int gp)
{
    return gp >= 0 && gp <= g_Board.highest_gp;
}

// An OPTION may take its own pins again.
bool CheckPinFreeForRole(int gp, std::string_view prefix)
{
    // The range test comes first because gp is the index into g_PinState just below.
    if (!Require(IsOnBoard(gp), "GP0 to GP29"))
        return false;
    const PinState& pin = g_PinState[gp];
    return Require(pin.mode == PinMode::Off || pin.role.starts_with(prefix), PinInUse(gp));
}

// Options live outside programs: they are typed at the prompt, or come with a board's preset.
bool RequireCommandBox()
{
    return Require(g_AtCommandPrompt, "Invalid in a program");
}

// DISABLE, alone: `clear` forgets the option's pins, which then lose their roles. False for any other form.
template <class Clear>
bool TakeDisable(Clear clear)
{
    if (!AcceptKeyword("DISABLE"))
        return false;
    // A malformed DISABLE, or a refusal from `clear`, still returns true: the word has been read,
    // and the caller must not go on to parse pins.
    if (ExpectStatementEnd() && clear())
        ApplyOptionPins();
    return true;
}

bool ArePinsFreeForRole(std::initializer_list<int> pins, std::string_view prefix)
{
    // all_of stops at the first pin that fails, so the error raised is the one for that pin.
    return std::ranges::all_of(pins, [prefix](int gp) { return CheckPinFreeForRole(gp, prefix); });
}

// Pins separated by commas; the usage message when one is missing.
bool ScanPins(std::initializer_list<int*> pins, std::string_view usage)
{
    bool first = true;
    for (int* pin : pins) {
        if (!first && !ExpectText(",", usage))
            return false;
        first = false;
        *pin = ParsePinArgument();
        if (*pin < 0)
            return false;
    }
    return true;
}

void LogKept(bool is_set, const std::string& text)
{
    if (is_set)
        AddSimulationLogLine(text);
}

} // namespace

void StmtOptionSystemSpi()
{
    BoardOptions& options = g_BoardOptions;
    // The prompt test comes first, so inside a program not even DISABLE is read. A card with a CS
    // pin but no clock of its own runs on the system SPI, which therefore cannot be disabled under
    // it.
    if (!RequireCommandBox() || TakeDisable([&] {
            if (!Require(options.sd_cs == kNoPin || options.sd_clk != kNoPin,
                         "The SD card uses the system SPI: OPTION SDCARD DISABLE first"))
                return false;
            options.sys_spi_clk = options.sys_spi_mosi = options.sys_spi_miso = kNoPin;
            return true;
        }))
        return;
    int clk = 0, mosi = 0, miso = 0;
    const std::string_view usage = "Use OPTION SYSTEM SPI clk_pin, mosi_pin, miso_pin or OPTION SYSTEM SPI DISABLE";
    if (!ScanPins({&clk, &mosi, &miso}, usage) || !ExpectStatementEnd())
        return;
    // The pins go in blocks of eight that alternate between the two SPIs: 18 / 8 = 2 is even, for
    // SPI, and 10 / 8 = 1 is odd, for SPI2. The three pins need not share a block: GP2, GP3 and
    // GP16 all give 0 and pass.
    const auto block = [](int gp) { return gp / 8 % 2; };
    // The remainders 2, 3 and 0 fix which signal a pin can carry, and being different they also
    // rule out the same pin given twice.
    if (!Require(IsOnBoard(clk) && IsOnBoard(mosi) && IsOnBoard(miso) && clk % 4 == 2 && mosi % 4 == 3 &&
                     miso % 4 == 0 && block(clk) == block(mosi) && block(mosi) == block(miso),
                 "OPTION SYSTEM SPI: the CLK, MOSI and MISO pins of one SPI, e.g. GP18, GP19, GP16 (SPI) or GP10, "
                 "GP11, GP12 (SPI2)"))
        return;
    if (!ArePinsFreeForRole({clk, mosi, miso}, "SYSSPI "))
        return;
    options.sys_spi_clk = clk;
    options.sys_spi_mosi = mosi;
    options.sys_spi_miso = miso;
    ApplyOptionPins();
}

void StmtOptionSystemI2c()
{
    BoardOptions& options = g_BoardOptions;
    if (!RequireCommandBox() || TakeDisable([&] {
            options.sys_i2c_sda = options.sys_i2c_scl = kNoPin;
            options.sys_i2c_slow = false;
            return true;
        }))
        return;
    int sda = 0, scl = 0;
    if (!ScanPins({&sda, &scl}, "Use OPTION SYSTEM I2C sda_pin, scl_pin [, SLOW | FAST] or OPTION SYSTEM I2C DISABLE"))
        return;
    bool slow = false;
    if (AcceptText(",")) {
        slow = AcceptKeyword("SLOW");
        if (!slow && !AcceptKeyword("FAST"))
            return SetInterpreterError("OPTION SYSTEM I2C: SLOW or FAST");
    }
    // Each four pins hold a pair for one I2C and then a pair for the other. GP4 and GP5 leave 0
    // and 1, GP2 and GP3 leave 2 and 3, and both pass; GP4 with GP7 leaves 0 and 3, from different
    // pairs, and is refused.
    if (!ExpectStatementEnd() || !Require(IsOnBoard(sda) && IsOnBoard(scl), "OPTION SYSTEM I2C: GP0 to GP29") ||
        !Require(sda % 2 == 0 && scl % 2 == 1 && (sda % 4 > 1) == (scl % 4 > 1),
                 "OPTION SYSTEM I2C: the pins must be an I2C SDA and SCL pair, e.g. GP4, GP5 (I2C) or GP2, GP3 (I2C2)"))
        return;
    if (!ArePinsFreeForRole({sda, scl}, "SYSI2C "))
        return;
    options.sys_i2c_sda = sda;
    options.sys_i2c_scl = scl;
    options.sys_i2c_slow = slow;
    ApplyOptionPins();
}

void StmtOptionSdcard()
{
    BoardOptions& options = g_BoardOptions;
    if (!RequireCommandBox() || TakeDisable([&] {
            options.sd_cs = options.sd_clk = options.sd_mosi = options.sd_miso = kNoPin;
            // Drive B: needs the card, so the current drive falls back to A.
            g_CurrentDrive = kDriveA;
            return true;
        }))
        return;
    int cs = ParsePinArgument();
    if (cs < 0)
        return;
    // Without a bus of its own the card stores kNoPin for these three. A CS pin with no clock is
    // how OPTION SYSTEM SPI DISABLE and ApplyOptionPins recognise a card on the system SPI.
    int clk = kNoPin, mosi = kNoPin, miso = kNoPin;
    const bool own_bus = AcceptText(",");
    if (own_bus && !ScanPins({&clk, &mosi, &miso}, "Use OPTION SDCARD cs_pin [, clk_pin, mosi_pin, miso_pin]"))
        return;
    if (!ExpectStatementEnd() ||
        !Require(own_bus || options.sys_spi_clk != kNoPin,
                 "System SPI not configured: OPTION SYSTEM SPI first, or give OPTION SDCARD its own pins") ||
        !CheckPinFreeForRole(cs, "SD "))
        return;
    if (own_bus) {
        std::vector<int> pins = {cs, clk, mosi, miso};
        // adjacent_find compares neighbours only, so the sort is needed: 17, 18, 19, 17 becomes
        // 17, 17, 18, 19 and the repeat is found.
        std::ranges::sort(pins);
        if (!Require(std::ranges::adjacent_find(pins) == pins.end(), "OPTION SDCARD: four different pins"))
            return;
        if (!ArePinsFreeForRole({clk, mosi, miso}, "SD "))
            return;
    }
    options.sd_cs = cs;
    options.sd_clk = clk;
    options.sd_mosi = mosi;
    options.sd_miso = miso;
    ApplyOptionPins();
}

void StmtOptionAudio()
{
    BoardOptions& options = g_BoardOptions;
    if (!RequireCommandBox() || TakeDisable([&] {
            options.audio_pins.clear();
            return true;
        }))
        return;
    std::string kind;
    for (const char* word : {"SPI", "VS1053", "I2S"}) {
        // The test for an empty kind ends the search at the first word found.
        if (kind.empty() && AcceptKeyword(word))
            kind = word;
    }
    if (!kind.empty())
        AcceptText(",");
    std::vector<int> pins;
    do {
        const int gp = ParsePinArgument();
        // The order matters: the pin must be known to be on the board before it indexes
        // g_PinState, and the size is tested before the push, so a ninth pin is refused.
        if (gp < 0 || !Require(pins.size() < kMostAudioPins, "OPTION AUDIO: too many pins") ||
            !Require(IsOnBoard(gp), "OPTION AUDIO: GP0 to GP29") ||
            !Require(std::ranges::find(pins, gp) == pins.end(), "OPTION AUDIO: the same pin twice") ||
            !Require(g_PinState[gp].mode == PinMode::Off || g_PinState[gp].role.starts_with("AUDIO "), PinInUse(gp)))
            return;
        pins.push_back(gp);
    } while (AcceptText(","));
    if (!ExpectStatementEnd())
        return;
    // Without a kind, the pins must be an even one and the next: GP18 and GP19 pass, GP19 and GP20
    // do not. With a kind, two or more pins are enough and no pairing is checked.
    if (kind.empty()) {
        if (!Require(pins.size() == 2, "Use OPTION AUDIO left_pin, right_pin (a PWM A and B pair, e.g. GP18, GP19)") ||
            !Require(pins[0] % 2 == 0 && pins[1] == pins[0] + 1, "OPTION AUDIO: the pins must be the A and B pins of "
                                                                 "one PWM channel, e.g. GP18, GP19 (PWM1A, PWM1B)"))
            return;
    } else if (!Require(pins.size() >= 2, "OPTION AUDIO " + kind + ": give its pins (see the manual)")) {
        return;
    }
    std::vector<std::string> names;
    for (const int gp : pins)
        names.push_back(GpText(gp));
    // The text is for the log: I2S with three pins reads "I2S GP10, GP11, GP22". Whether audio is
    // set at all is told by audio_pins, which is the part that DISABLE clears.
    options.audio = (kind.empty() ? "" : kind + " ") + common::Join(names, ", ");
    options.audio_pins = pins;
    ApplyOptionPins();
}

void StmtOptionGps()
{
    BoardOptions& options = g_BoardOptions;
    if (!RequireCommandBox() || TakeDisable([&] {
            options.gps_tx = options.gps_rx = kNoPin;
            return true;
        }))
        return;
    int tx = 0, rx = 0;
    if (!ScanPins({&tx, &rx}, "Use OPTION GPS tx_pin, rx_pin [, baud] or OPTION GPS DISABLE"))
        return;
    int64_t baud = 9600;
    ScanOptionalCommaInt(baud);
    if (!ExpectStatementEnd() || !Require(IsOnBoard(tx) && IsOnBoard(rx) && tx != rx,
                                          "OPTION GPS: two different GP pins (a UART pair, e.g. GP0, GP1)"))
        return;
    if (!ArePinsFreeForRole({tx, rx}, "GPS "))
        return;
    options.gps_tx = tx;
    options.gps_rx = rx;
    // Clamped before narrowing, so 5000000000 is stored as 2147483647 and does not wrap.
    options.gps_baud = static_cast<int>(std::clamp<int64_t>(baud, INT32_MIN, INT32_MAX));
    ApplyOptionPins();
}

// Works from the whole of g_BoardOptions, so each of these options that is still set is logged
// again, not just the one that changed. The texts are built even for unset options, with kNoPin in
// them, and LogKept drops those.
void ApplyOptionPins()
{
    AssignReservedPins();
    UpdatePinDisplay();
    const BoardOptions& options = g_BoardOptions;
    const std::string kept = " (kept, as on a real Zedu)";
    LogKept(options.gps_tx != kNoPin, "OPTION GPS " + GpText(options.gps_tx) + ", " + GpText(options.gps_rx) + ", " +
                                          std::to_string(options.gps_baud) + kept);
    LogKept(!options.audio_pins.empty(), "OPTION AUDIO " + options.audio + kept);
    LogKept(options.sys_i2c_sda != kNoPin,
            "OPTION SYSTEM I2C " + GpText(options.sys_i2c_sda) + ", " + GpText(options.sys_i2c_scl) + kept);
    LogKept(options.sys_spi_clk != kNoPin, "OPTION SYSTEM SPI " + GpText(options.sys_spi_clk) + ", " +
                                               GpText(options.sys_spi_mosi) + ", " + GpText(options.sys_spi_miso) +
                                               " (kept)");
    // With no clock pin the card is on the system SPI; the next call covers a card with its own
    // bus, so at most one of the two lines appears.
    LogKept(options.sd_cs != kNoPin && options.sd_clk == kNoPin,
            "OPTION SDCARD " + GpText(options.sd_cs) + " (kept, on the system SPI): drive B: is the Drive B folder");
    LogKept(options.sd_cs != kNoPin && options.sd_clk != kNoPin,
            "OPTION SDCARD " + GpText(options.sd_cs) + ", " + GpText(options.sd_clk) + ", " + GpText(options.sd_mosi) +
                ", " + GpText(options.sd_miso) + " (kept): drive B: is the Drive B folder");
    ShowGpsStatus();
}

// Builds a fresh BoardOptions and moves it in whole, so a field added there returns to its default
// unless it is copied over here. ApplyOptionPins comes after both the new options and
// ResetPinStates, because it gives the pins their roles from those options.
void ResetBoardOptions()
{
    BoardOptions& options = g_BoardOptions;
    BoardOptions power_on;
    // What the table of power-on values leaves out stays as the user set it.
    power_on.lcd_cs_pins = options.lcd_cs_pins;
    power_on.lcd_backlight_pin = options.lcd_backlight_pin;
    power_on.video_mode = options.video_mode;
    power_on.wifi_ssid.clear();
    power_on.wifi_password.clear();
    power_on.wifi_connected = false;
    power_on.sd_inserted = false;
    options = std::move(power_on);

    g_CurrentDrive = kDriveA;
    for (DriveFolder& drive : g_DriveFolders)
        drive.current_directory = "/";
    SetupDisplayPanel("", "LANDSCAPE");
    ResetPinStates();
    ApplyOptionPins();
    RefreshDrivePane();
}

} // namespace host
