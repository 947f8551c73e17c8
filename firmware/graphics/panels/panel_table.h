// Every display that the firmware can drive, known by its row in one table: the display type. A few rows only hold the
// speed of another device on the system SPI bus. The numbers are stored in the options.
#pragma once

#include "firmware/graphics/rect.h"

#include <cstdint>
#include <span>

namespace fw {

// clang-format off
enum DisplayType : uint8_t {
    kNoDisplay = 0, kSdCardSpeed = 0, kSdCardSlowSpeed = 1,
    kSSD1306I2C = 2, kSSD1306I2C32,
    kILI9163 = 4, kILI9341, kST7735, kST7735S, kSSD1331, kST7789, kILI9481, kILI9488, kILI9488P, kST7789_135,
    kST7789_320, kILI9488W, kST7796S, kST7796SP, kST7735S_W, kGC9A01, kILI9481IPS, kST7365P,
    kN5110 = 22, kSSD1306SPI, kST7920,
    kTouchSpeed = 25, kPanelReadSpeed, kPanelSlowReadSpeed, kSlowTouchSpeed,
    kUserDisplay = 29,
    kMode1 = 30, kMode2, kMode3, kMode4, kMode5, kMode6, kMode7,
    kSSD1963_4 = 37, kSSD1963_5, kSSD1963_5A, kSSD1963_7, kSSD1963_7A, kSSD1963_8, kILI9341_8,
    kSSD1963_4_16 = 44, kSSD1963_5_16, kSSD1963_5A_16, kSSD1963_7_16, kSSD1963_7A_16, kSSD1963_8_16, kILI9341_16,
    kIPS_4_16, kSSD1963_5E_16, kSSD1963_7E_16, kILI9486_16,
    kVirtualC = 55, kVirtualM,
    kCodecCommandSpeed = 57, kCodecDataSpeed,
    kFirstRgb222Type = 59, kFirstRgb332Type = 80, // only in the editions with buffered panels
    kVga222_640 = 59, kVga222_320, kVga222_720, kVga222_360, kLastRgb222Type = 79,
    kST7796SPBUFF = 80, kST7365PBUFF, kILI9341BUFF, kST7796SBUFF, kILI9488BUFF, kILI9488PBUFF, kILI9488WBUFF,
    kST7789_320BUFF, kSSD1963_5_12BUFF = 88, kSSD1963_7_12BUFF = 90, kSSD1963_5_16BUFF = 92,
    kSSD1963_7_16BUFF = 94, kSSD1963_5_BUFF = 96, kSSD1963_7_BUFF = 99,
};
// clang-format on

// `Option.DISPLAY_ORIENTATION`. An odd code draws at the panel's own width.
enum PanelOrientation : int8_t { kLandscape = 1, kPortrait, kReverseLandscape, kReversePortrait };

struct DisplayDetail {
    uint8_t ref; // the row's own number
    const char* name;
    uint32_t speed = 0; // of the SPI clock, in Hz
    int width = 0;      // in landscape
    int height = 0;
    int bits = 0;
    bool buffered = false;
    bool cpol = false;
    bool cphase = false;
};

extern const std::span<const DisplayDetail> display_details;

// The row of a type; row 0 for a number that has none.
const DisplayDetail& DetailsOf(int type);

// The orientation as the user gave it, such as "LANDSCAPE", for a type and its stored code.
const char* OrientationName(int type, int stored_orientation);

// Where the picture starts in the memory of a controller that is larger than its glass.
Point WindowOffset(int type, int stored_orientation);

constexpr bool IsRgb222Display(int type)
{
    return type >= kFirstRgb222Type && type <= kLastRgb222Type;
}

constexpr bool IsBufferedSpiPanel(int type)
{
    return type >= kST7796SPBUFF && type <= kST7789_320BUFF;
}

constexpr bool IsBufferedParallelPanel(int type)
{
    return type >= kSSD1963_5_12BUFF && type <= kSSD1963_7_BUFF;
}

constexpr bool IsBufferedPanel(int type)
{
    return IsBufferedSpiPanel(type) || IsBufferedParallelPanel(type);
}

// The data lines of a buffered parallel panel.
constexpr int BufferedBusWidth(int type)
{
    return type < kSSD1963_5_16BUFF ? 12 : type < kSSD1963_5_BUFF ? 16 : 8;
}

constexpr bool IsI2cPanel(int type)
{
    return type == kSSD1306I2C || type == kSSD1306I2C32;
}
constexpr bool IsSpiColourPanel(int type)
{
    return type >= kILI9163 && type <= kST7365P;
}
constexpr bool IsSpiMonoPanel(int type)
{
    return type >= kN5110 && type <= kST7920;
}
constexpr bool IsSpiPanel(int type)
{
    return IsSpiColourPanel(type) || IsSpiMonoPanel(type);
}
constexpr bool IsMonoPanel(int type)
{
    return IsI2cPanel(type) || IsSpiMonoPanel(type);
}
constexpr bool IsParallelPanel(int type)
{
    return type >= kSSD1963_4 && type <= kILI9486_16;
}
constexpr bool Has16BitBus(int type)
{
    return type >= kSSD1963_4_16 && type <= kILI9486_16;
}
constexpr bool IsSSD1963(int type)
{
    return IsParallelPanel(type) && type != kILI9341_8 && type != kILI9341_16 && type != kIPS_4_16 &&
           type != kILI9486_16;
}
// OPTION LCD320
constexpr bool HasMode320(int type)
{
    return Has16BitBus(type) && type != kILI9341_16 && type != kILI9486_16;
}
constexpr bool IsVirtualDisplay(int type)
{
    return type == kVirtualC || type == kVirtualM;
}

// These take three bytes a pixel over SPI; the other colour panels take RGB565.
constexpr bool Takes18BitPixels(int type)
{
    return type == kILI9488 || type == kILI9488P || type == kILI9481IPS;
}
// These answer a memory read in RGB565; the others with three bytes a pixel.
constexpr bool ReadsBackRGB565(int type)
{
    return type == kST7796S || type == kST7796SP;
}
constexpr bool HasScanLineRegister(int type)
{
    return type == kILI9341 || type == kILI9488 || type == kILI9488P || type == kST7789_320 || ReadsBackRGB565(type);
}
constexpr bool SpiPanelCanBeRead(int type)
{
    return HasScanLineRegister(type) || type == kST7365P;
}
// These are mounted upside down, so their stored orientation is the user's turned by 180 degrees, 4 becoming 0.
constexpr bool StoresTurnedOrientation(int type)
{
    return type == kST7789 || type == kST7789_135;
}

// The commands that nearly all colour controllers share.
enum PanelCommand : uint8_t {
    kSleepOut = 0x11,
    kNormalMode = 0x13,
    kInversionOff = 0x20,
    kInversionOn = 0x21,
    kDisplayOn = 0x29,
    kSetColumns = 0x2A,
    kSetPages = 0x2B,
    kMemoryWrite = 0x2C,
    kMemoryRead = 0x2E,
    kSetScrollArea = 0x33,
    kSetAddressMode = 0x36,
    kSetScrollStart = 0x37,
    kSetPixelFormat = 0x3A,
    kGetScanLine = 0x45,
};

// The parameter of `kSetPixelFormat`.
enum PixelFormat : uint8_t { kPixels16Bit = 0x55, kPixels18Bit = 0x66 };

} // namespace fw
