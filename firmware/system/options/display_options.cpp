// The options of the display panel, its console, its touch controller and the GUI controls.

#include "firmware/devices/pwm/backlight.h"
#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/panel_table.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/graphics/panels/i2c_panel.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_names.h"
#include "firmware/system/options/option_store.h"
#include "firmware/video/rgb222_display.h"
#include "firmware/video/video.h"
#include "firmware/devices/touch/touch_panel.h"

namespace fw {

namespace {

// The highest count that OPTION GUI CONTROLS accepts. GuiControls stores one more than the count,
// so the record field can reach 201.
constexpr int kMaxGuiControls = 200;

// error() is relied on not to return: the value is read through the pointer straight after the
// check.
int GetColourName(Text text)
{
    const auto* colour = MatchKeyword(text, kDefaultColourNames);
    if (!colour)
        error("Invalid colour: $", text);
    return colour->value;
}

// OPTION DEFAULT COLOURS foreground [, background]
void DefaultColours(Text text)
{
    const Arguments args(text, 2);
    const int foreground = GetColourName(args[0]);
    // With one argument the background falls back to black, so black given alone as the foreground
    // is refused by the test below.
    const int background = args.size() == 2 ? GetColourName(args[1]) : kBlack;
    if (foreground == background)
        error("Foreground and Background colours are the same");
    // Both names are read and compared before the record is touched, so a misspelt second colour
    // leaves the old pair in place.
    Option.DefaultFC = foreground;
    Option.DefaultBC = background;
    SaveOptions();
    ResetDisplay();
    if (Option.DISPLAY_TYPE != kMode1) // there the colours belong to the tiles, which ResetDisplay has set
        ClearScreen(gui_bcolour);
    CurrentX = CurrentY = 0;
}

// --- The display as a console

struct ConsoleStyle {
    // These initial values serve twice: they fill in arguments left out of LCDPANEL CONSOLE, and
    // together they are the style that NOCONSOLE goes back to.
    int font = DefaultConsoleFont();
    int foreground = kDefaultForeground;
    int background = kBlack;
    int backlight = kFullBacklight;
    bool no_scroll = false;
};

// Writes one style to the stored options, to the prompt's live copies and to the GUI colours, so
// that the three agree. The caller must have settled Option.DISPLAY_CONSOLE first, because SetFont
// acts on it.
void UseConsoleStyle(const ConsoleStyle& style)
{
    Option.DefaultFont = PromptFont = style.font;
    Option.DefaultFC = PromptFC = gui_fcolour = style.foreground;
    Option.DefaultBC = PromptBC = gui_bcolour = style.background;
    Option.BackLightLevel = style.backlight;
    Option.NoScroll = style.no_scroll;
    SetFont(style.font); // which sizes a console on the display
    SaveOptions();
    ResizeTerminal();
    setBacklight(style.backlight, 0);
    ClearScreen(style.background);
    CurrentX = CurrentY = 0;
}

// Changes the record only. Callers still have to save it and bring the terminal to the new size,
// as UseConsoleStyle and DisablePanel do.
void UseSerialConsoleOnly()
{
    Option.DISPLAY_CONSOLE = 0;
    Option.Height = kDefaultConsoleLines;
    Option.Width = kDefaultConsoleColumns;
}

// Reads and checks the whole argument list without changing an option, so that PanelConsole has
// nothing to undo after an error.
ConsoleStyle GetConsoleStyle(Text text)
{
    constexpr int kFewestColumns = 29;
    ConsoleStyle style;
    // Adding the comparison steps over one optional '#', so "#3" and "3" both select font 3.
    const Arguments args(text + (*text == '#'), 5);
    if (args.size() == 0)
        return style;
    // The user gives a font number from 1 to 8 while the record holds a font code, hence the
    // conversion in both directions: the code in the style becomes a number to act as the default,
    // and the result becomes a code again.
    style.font = FontCode(args.Int(0, 1, 8, FontNumberOf(style.font)));
    style.foreground = args.Int(1, kBlack, kWhite, style.foreground);
    style.background = args.Int(2, kBlack, kWhite, style.background);
    style.backlight = args.Int(3, 0, kFullBacklight, style.backlight);
    // A fifth argument may only be the word NOSCROLL. Its mere presence sets the flag, and the
    // next test rejects other words.
    style.no_scroll = args.size() == 5;
    if (style.no_scroll && !args.Is(4, "NOSCROLL"))
        SyntaxError();
    // The line must hold at least 29 characters. With HRes at 320 a font 11 pixels wide passes
    // (319), and one 12 pixels wide is refused (348).
    if (GetFontWidth(style.font) * kFewestColumns > HRes)
        error("Font too wide for console mode");
    if (style.foreground == style.background)
        error("Same colours");
    return style;
}

// OPTION LCDPANEL CONSOLE [font [, foreground [, background [, backlight [, NOSCROLL]]]]]
void PanelConsole(Text text)
{
    CheckDisplay();
    const ConsoleStyle style = GetConsoleStyle(text);
    // Set before the style is applied, since SetFont in UseConsoleStyle sizes the console for the
    // display only when it is one.
    Option.DISPLAY_CONSOLE = 1;
    UseConsoleStyle(style);
}

// OPTION LCDPANEL NOCONSOLE
void PanelNoConsole(Text /*text*/)
{
    // Leaving the console also puts font, colours, backlight and scrolling back to their defaults,
    // through the empty style passed next.
    UseSerialConsoleOnly();
    UseConsoleStyle({});
}

// --- The panel

// OPTION LCDPANEL DISABLE
void DisablePanel(Text /*text*/)
{
    // Clears the pins along with the type, so that the record holds no panel pins once the display
    // is gone.
    Option.DISPLAY_TYPE = kNoDisplay;
    Option.LCD_CD = Option.LCD_CS = Option.LCD_Reset = 0;
    Option.SSD_DATA = Option.SSD_DC = Option.SSD_WR = Option.SSD_RD = 0;
    // A negative number stands for "no reset line" here, which the listing shows as NORESET; zero
    // would be an ordinary GPIO number.
    Option.SSD_RESET = -1;
    Option.DISPLAY_BL = 0;
    // The touch calibration goes with the panel. The listing prints GUI CALIBRATE only while one
    // of these two is non-zero.
    Option.TOUCH_XZERO = Option.TOUCH_YZERO = 0;
    if (Option.DISPLAY_CONSOLE) {
        UseSerialConsoleOnly();
        ResizeTerminal();
    }
    SaveOptionsAndRestart();
}

// A configured panel has to be disabled, which restarts the board, before another can be set up.
// Panel also depends on this to recognise a match.
void RequireNoDisplay()
{
    if (Option.DISPLAY_TYPE != kNoDisplay)
        error("Display already configured");
}

// OPTION LCDPANEL USER, width, height. It takes effect at once, and is not saved.
void UserPanel(Text text)
{
    constexpr int kMaxSide = 10000;
    // The comma after USER is stepped over; otherwise it would count as an empty first argument.
    const Arguments args(text + (*text == ','), 2);
    if (args.size() != 2)
        SyntaxError();
    RequireNoDisplay();
    // Read in a statement of its own because C++ leaves the order in which call arguments are
    // evaluated open. This way a bad width is reported before a bad height.
    const int width = args.Int(0, 1, kMaxSide);
    InitDisplayUser(width, args.Int(1, 1, kMaxSide));
}

// OPTION LCDPANEL name, ...
void Panel(Text text)
{
    static constexpr void (*kKinds[])(Text) = {ConfigDisplaySPI, ConfigDisplayVirtual, ConfigDisplaySSD,
                                               ConfigDisplayI2C, ConfigDisplay222};
    RequireNoDisplay();
    // Each configurer is offered the text in turn and reports a match only by setting
    // DISPLAY_TYPE. One that does not know the name must therefore leave the type at kNoDisplay.
    for (const auto configure_kind : kKinds) {
        configure_kind(text);
        // The restart ends the statement, so the loop needs no exit for a match, and the syntax
        // error below is reached only when no configurer took the name.
        if (Option.DISPLAY_TYPE != kNoDisplay)
            SaveOptionsAndRestart();
    }
    SyntaxError();
}

// OPTION LCD320 ON | OFF
void Lcd320(Text text)
{
    const bool landscape = Option.DISPLAY_ORIENTATION == kLandscape || Option.DISPLAY_ORIENTATION == kReverseLandscape;
    if (!HasMode320(Option.DISPLAY_TYPE) || !landscape)
        error("Invalid for this display");
    if (GetOnOff(text))
        StartMode320();
    else
        clear320();
}

// OPTION AUTOREFRESH ON | OFF. It reaches flash only with the next change that is saved.
void AutoRefreshOption(Text text)
{
    const int type = Option.DISPLAY_TYPE;
    if (type == kILI9163 || type == kILI9341 || type == kST7735 || type == kST7789 || type == kST7789_135)
        error("Not valid for this display");
    Option.Refresh = GetOnOff(text);
    AutoRefresh();
}

// OPTION TOUCH ... | DISABLE
void Touch(Text text)
{
    if (checkstring(text, "DISABLE")) {
        // With a combined chip select the SD card depends on the touch pin, so the pin cannot be
        // given up.
        if (Option.CombinedCS)
            error("Touch CS in use for SDcard");
        Option.TOUCH_CS = Option.TOUCH_IRQ = Option.TOUCH_Click = 0;
    } else {
        // A non-zero TOUCH_CS is what marks touch as configured, here and in the listing.
        if (Option.TOUCH_CS)
            error("Touch already configured");
        ConfigTouch(text);
    }
    SaveOptionsAndRestart();
}

// OPTION GUI CONTROLS count
void GuiControls(Text text)
{
    const int count = getint(text, 0, kMaxGuiControls);
    // The field holds the count plus one, with 0 kept for "no controls": 50 is stored as 51, and
    // ListGuiControls subtracts the one again.
    Option.MaxCtrls = count ? count + 1 : 0;
    SaveOptionsAndRestart();
}

// The longer LCDPANEL forms stand before plain "LCDPANEL", which would otherwise take their text
// as a panel name. USER may run inside a program, as it neither saves nor restarts.
constexpr OptionForm kForms[] = {
    {"DEFAULT COLOURS", DefaultColours},
    {"DEFAULT COLORS", DefaultColours},
    {"LCDPANEL NOCONSOLE", PanelNoConsole, Allowed::AtPrompt},
    {"LCDPANEL CONSOLE", PanelConsole, Allowed::AtPrompt},
    {"LCDPANEL DISABLE", OnlyIf(kEdition.has_panels, DisablePanel), Allowed::AtPrompt},
    {"LCDPANEL USER", OnlyIf(kEdition.has_panels, UserPanel)},
    {"LCDPANEL", OnlyIf(kEdition.has_panels, Panel), Allowed::AtPrompt},
    {"LCD320", OnlyIf(kEdition.has_panels, Lcd320)},
    {"RESOLUTION", OnlyIf(kEdition.has_video, ResolutionOption), Allowed::AtPrompt},
    {"AUTOREFRESH", AutoRefreshOption},
    {"TOUCH", OnlyIf(kEdition.has_panels, Touch), Allowed::AtPrompt},
    {"GUI CONTROLS", OnlyIf(keyword_editions::kControls, GuiControls), Allowed::AtPrompt},
};

} // namespace

// The span only refers to kForms, which has static storage. With constinit it is set up at compile
// time, so it can be used whatever the order of static initialisation.
constinit const OptionForms kDisplayOptions = kForms;

} // namespace fw
