// KX.INFO about the display, its fonts and its touch controller.

#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/touch/touch_panel.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/sim/sdk/spi.h"
#include "firmware/system/info/info_tables.h"
#include "firmware/system/options/option_record.h"

namespace fw {

namespace {

const uint8_t*& FontSlot(Text number)
{
    return FontTable[getint(number, 1, kFontSlots) - 1];
}

void Foreground(Text /*text*/)
{
    ReturnInteger(gui_fcolour);
}

void Background(Text /*text*/)
{
    ReturnInteger(gui_bcolour);
}

void TouchState(Text /*text*/)
{
    if (!Option.TOUCH_CS)
        return ReturnString("Disabled");
    ReturnString(TouchIsCalibrated() ? "Ready" : "Not calibrated");
}

void PanelSpiSpeed(Text /*text*/)
{
    if (!PinCan(Option.SYSTEM_CLK, kCanSpi0Sck | kCanSpi1Sck))
        StandardError(Err::NoSystemSpi);
    SPISpeedSet(Option.DISPLAY_TYPE);
    ReturnInteger(spi_get_baudrate(PinCan(Option.SYSTEM_CLK, kCanSpi0Sck) ? 0 : 1));
}

constexpr Subcommand kRows[] = {
    {"BCOLOUR", Background},
    {"BCOLOR", Background},
    {"FCOLOUR", Foreground},
    {"FCOLOR", Foreground},
    {"FONT ADDRESS", [](Text number) { ReturnAddress(FontSlot(number)); }},
    {"FONT POINTER", [](Text number) { ReturnAddress(&FontSlot(number)); }},
    {"FONT", [](Text) { ReturnInteger(FontNumberOf(gui_font)); }},
    {"FONTHEIGHT", [](Text) { ReturnInteger(GetFontHeight(gui_font)); }},
    {"FONTWIDTH", [](Text) { ReturnInteger(GetFontWidth(gui_font)); }},
    {"HPOS", [](Text) { ReturnInteger(CurrentX); }},
    {"VPOS", [](Text) { ReturnInteger(CurrentY); }},
    {"LCD320", [](Text) { ReturnInteger(HasMode320(Option.DISPLAY_TYPE)); }},
    {"LCDPANEL", [](Text) { ReturnString(Option.DISPLAY_TYPE ? DetailsOf(Option.DISPLAY_TYPE).name : ""); }},
    {"SPI SPEED", PanelSpiSpeed},
    {"TOUCH", TouchState},
    {"WRITEBUFF", [](Text) { ReturnAddress(WriteBuf); }},
};

} // namespace

constinit const InfoTable kDisplayInfo = kRows;

} // namespace fw
