// The option record: the board's whole stored configuration, 896 bytes whose layout is a flash and file format.
// Only the firmware thread writes it; interrupt work may read it. option_store.h loads and saves it.
#pragma once

#include "firmware/editions/edition.h"
#include "firmware/interpreter/frontend.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma GCC visibility push(hidden)

namespace fw {

// Values of `Option.KeyboardConfig`. 1 to 8 are the PS/2 layouts.
enum KeyboardKind : uint8_t {
    kNoKeyboard = 0,
    kKeyboardUS = 1,
    kKeyboardFR = 2,
    kKeyboardGR = 3,
    kKeyboardIT = 4,
    kKeyboardBE = 5,
    kKeyboardUK = 6,
    kKeyboardES = 7,
    kKeyboardBR = 8,
    kKeyboardI2C = 128,
    kKeyboardSlatewise = 129,
};

enum ListCase : int8_t { kTitleCase = 0, kLowerCase = 1, kUpperCase = 2 };
enum TelnetMode : int32_t { kTelnetOnly = -1, kTelnetOff = 0, kTelnetOn = 1 };
enum TouchKind : int8_t { kTouchResistive = 0, kTouchFT6336 = 1, kTouchGT911 = 2 };

constexpr int kAutorunProgram = 4;           // `Autorun`: 1 to 3 name a flash slot
constexpr int kSerialConsolePortMask = 3;    // `SerialConsole`: 1 is COM1 (UART0), 2 is COM2 (UART1) ...
constexpr int kSerialConsoleWithUsb = 4;     // ... and this bit keeps the USB console as well
constexpr int kKeyDelayShift = 5;            // `repeat`, the PS/2 typematic byte: a delay code ...
constexpr int kKeyRateMask = 31;             // ... above a rate code
constexpr int kTouchNotCalibrated = -999999; // in `TOUCH_XZERO`
constexpr int kNoAudioSlice = 99;
constexpr int kDefaultConsoleLines = 24;
constexpr int kDefaultConsoleColumns = 80;

struct OptionRecord;

// The edition's own: code that the build compiles once for every edition cannot see it.
#ifdef QUILLON_EDITION
// Pin fields hold physical pin numbers, 0 for none, except where a comment says GP number.
// Fields that share a union belong to different editions: test the edition before reading one.
struct OptionRecord {
    using ConsoleSize = std::conditional_t<kEdition.has_video, int16_t, uint8_t>;

    union {
        struct {
            uint32_t Magic;
            int8_t Autorun;
            int8_t Tab;
            int8_t Invert;
            int8_t Listcase;
            uint32_t ProgFlashSize;
            uint8_t reserved_12[6];
            uint8_t DISPLAY_TYPE;
            int8_t DISPLAY_ORIENTATION;
            int32_t PIN;
            int32_t Baudrate;
            int8_t ColourCode;
            uint8_t MOUSE_CLOCK;
            uint8_t MOUSE_DATA;
            uint8_t reserved_31;
            int32_t CPU_Speed; // kHz
            int32_t Telnet;
            int32_t DefaultFC;
            int32_t DefaultBC;
            uint16_t VersionHash;
            uint8_t KEYBOARD_CLOCK;
            uint8_t KEYBOARD_DATA;
            uint8_t continuation; // the line-continuation character, 0 for none
            uint8_t LOCAL_KEYBOARD;
            uint8_t KeyboardBrightness;
            uint8_t special; // OPTION QUINCE PLUS 2
            uint8_t DefaultFont;
            uint8_t KeyboardConfig;
            uint8_t RTC_Clock;
            uint8_t RTC_Data;
            union {
                struct { // network editions
                    uint16_t TCP_PORT;
                    uint16_t ServerResponceTime;
                };
                struct { // editions with buffered panels: an SPI bus for the panel alone
                    uint8_t LCD_CLK;
                    uint8_t LCD_MOSI;
                    uint8_t LCD_MISO;
                };
                struct { // video editions
                    int16_t X_TILE;
                    int16_t Y_TILE;
                };
            };
            uint8_t LCD_CD;
            uint8_t LCD_CS;
            uint8_t LCD_Reset;
            uint8_t TOUCH_CS;
            uint8_t TOUCH_IRQ;
            int8_t TOUCH_SWAPXY;
            uint8_t repeat;
            int8_t disabletftp;
            int32_t TOUCH_XZERO; // the calibration exists only in the editions with panels
            int32_t TOUCH_YZERO;
            float TOUCH_XSCALE;
            float TOUCH_YSCALE;
        };
        // The video editions keep a wider console size where the others keep the touch calibration.
        struct {
            uint8_t before_console_size[kEdition.has_video ? 72 : 16];
            ConsoleSize Height;
            ConsoleSize Width;
        };
    };
    uint8_t HDMIclock;
    uint8_t HDMId0;
    uint8_t HDMId1;
    uint8_t HDMId2;
    uint32_t FlashSize;
    uint8_t SD_CS;
    uint8_t SYSTEM_MOSI;
    uint8_t SYSTEM_MISO;
    uint8_t SYSTEM_CLK;
    uint8_t DISPLAY_BL;
    uint8_t DISPLAY_CONSOLE;
    uint8_t TOUCH_Click;
    int8_t LCD_RD;
    uint8_t AUDIO_L;
    uint8_t AUDIO_R;
    uint8_t AUDIO_SLICE;
    uint8_t SDspeed;
    uint8_t reserved_108[3];
    int8_t TOUCH_CAP;
    uint8_t SSD_DATA;
    uint8_t THRESHOLD_CAP;
    uint8_t audio_i2s_data;
    uint8_t audio_i2s_bclk; // the word clock is the next GP
    uint8_t LCDVOP;
    int8_t I2Coffset;
    uint8_t NoHeartbeat;
    int8_t Refresh;
    uint8_t SYSTEM_I2C_SDA;
    uint8_t SYSTEM_I2C_SCL;
    uint8_t RTC;
    int8_t PWM;
    uint8_t INT1pin;
    uint8_t INT2pin;
    uint8_t INT3pin;
    uint8_t INT4pin;
    uint8_t SD_CLK_PIN;
    uint8_t SD_MOSI_PIN;
    uint8_t SD_MISO_PIN;
    uint8_t SerialConsole;
    uint8_t SerialTX;
    uint8_t SerialRX;
    uint8_t numlock;
    uint8_t capslock;
    uint32_t LIBRARY_FLASH_SIZE; // the slot size while a library is stored, else 0
    uint8_t AUDIO_CLK_PIN;
    uint8_t AUDIO_MOSI_PIN;
    uint8_t SYSTEM_I2C_SLOW;
    uint8_t AUDIO_CS_PIN;
    union {
        struct { // network editions
            uint16_t UDP_PORT;
            uint16_t UDPServerResponceTime;
        };
        float mousespeed; // all others
    };
    char hostname[28];
    char ipaddress[16];
    char mask[16];
    char gateway[16];
    uint16_t GPSBaudx;
    uint8_t GPSRX;
    uint8_t GPSTX;
    int8_t heartbeatpin;
    uint8_t PSRAM_CS_PIN;
    uint8_t BGR;
    int8_t NoScroll;
    int8_t CombinedCS;
    uint8_t USBKeyboard;
    uint8_t VGA_HSYNC;
    uint8_t VGA_BLUE;
    uint8_t AUDIO_MISO_PIN;
    uint8_t AUDIO_DCS_PIN;
    uint8_t AUDIO_DREQ_PIN;
    uint8_t AUDIO_RESET_PIN;
    uint8_t SSD_DC;   // GP number
    uint8_t SSD_WR;   // GP number
    uint8_t SSD_RD;   // GP number
    int8_t SSD_RESET; // GP number, -1 for none
    uint8_t BackLightLevel;
    int8_t NoReset;
    int8_t AllPins;
    int8_t modbuff;
    int16_t RepeatStart;
    int16_t RepeatRate;
    int32_t modbuffsize; // KB
    char F1key[64];
    char F5key[64];
    char F6key[64];
    char F7key[64];
    char F8key[64];
    char F9key[64];
    char SSID[64];
    char PASSWORD[64];
    char platform[32];
    uint8_t BACKLIGHT_KBD;
    uint8_t BACKLIGHT_LCD;
    uint8_t reserved_802[2];
    uint32_t GPSBaud;
    uint8_t reserved_808[8];
    uint8_t wifi_country_code;
    uint8_t MaxCtrls; // the GUI controls allowed plus one, 0 for none
    uint8_t Resolution;
    uint8_t VResreserved;
    uint8_t Multi;
    uint8_t Compile;
    uint8_t reserved_822[65];
    int8_t PrintScreenFormat; // 0 BMP, 1 PNG
    uint8_t CYW43_ON;
    uint8_t CYW43_D;
    uint8_t CYW43_CS;
    uint8_t CYW43_CLK;
    uint32_t LibraryStamp;
};

static_assert(sizeof(OptionRecord) == 896);
static_assert(offsetof(OptionRecord, DISPLAY_TYPE) == 18 && offsetof(OptionRecord, TCP_PORT) == 60);
static_assert(offsetof(OptionRecord, FlashSize) == 92 && offsetof(OptionRecord, LIBRARY_FLASH_SIZE) == 136);
static_assert(offsetof(OptionRecord, F1key) == 256 && offsetof(OptionRecord, wifi_country_code) == 816);

extern OptionRecord Option;

// The percentage of the display's height that the console leaves free: `VResreserved`, unless changed since loading.
extern uint8_t OptionVResreserved;

// Whether the library has its slot of flash: FlashLibraryStored, which the interpreter asks too, in
// interpreter/frontend.h.
#endif

// Whether `platform` names the Slatewise handheld, which has options and KX.INFO values of its own.
bool IsSlatewise();

} // namespace fw

#pragma GCC visibility pop
