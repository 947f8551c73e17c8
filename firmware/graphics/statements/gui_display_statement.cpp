// The forms of GUI that concern the display and its touch screen rather than the controls.
#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/graphics/shapes/stepping.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/graphics/text/text.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/print_numbers.h"
#include "firmware/graphics/panels/i2c_panel.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_store.h"
#include "firmware/devices/touch/touch_panel.h"

#include <array>
#include <cstdio>
#include <random>

namespace fw {
namespace {

constexpr int kTargetInset = 30; // of the calibration targets, from the edges
constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
// Combined with an axis by OR: 0x10 | 1 asks for the second finger's y.
constexpr int kSecondFinger = 0x10;

bool TouchIsConfigured()
{
    return Option.TOUCH_CS || Option.TOUCH_IRQ;
}

// GUI BITMAP x, y, bits [, width [, height [, scale [, colour [, background]]]]]
void GuiBitmap(Text text)
{
    const Arguments args(text, 3, 8);
    const auto x = static_cast<int>(args.Int(0));
    const auto y = static_cast<int>(args.Int(1));
    const Value value = args.Any(2);
    if (!value.IsString() && !value.IsInteger())
        SyntaxError();
    // An integer supplies its eight bytes in memory order, which is 64 bits and just enough for
    // the default 8 by 8 bitmap.
    const std::string_view bits = StringView(
        TempString(value.IsString() ? StringView(value.s)
                                    : std::string_view(reinterpret_cast<const char*>(&value.i), sizeof value.i)));
    const auto width = static_cast<int>(args.Int(3, 1, HRes, 8));
    const auto height = static_cast<int>(args.Int(4, 1, VRes, 8));
    const auto scale = static_cast<int>(args.Int(5, 1, kMaxFontScale, 1));
    const auto colour = static_cast<int>(args.Int(6, 0, kWhite, gui_fcolour));
    const auto background = static_cast<int>(args.Int(7, kNoColour, kWhite, gui_bcolour));
    // Counted in bits over the whole bitmap, without padding between rows: 12 by 8 needs 96 bits,
    // so 12 bytes.
    if (std::ssize(bits) * 8 < width * height)
        error("Not enough data");
    DrawBitmap(x, y, width, height, scale, colour, background, AsText(bits.data()));
    AutoRefresh();
}

// GUI BEEP milliseconds
void GuiBeep(Text text)
{
    if (!Option.TOUCH_Click)
        error("Click option not set");
    // Converted to unsigned before 1 is added, so the largest argument cannot overflow.
    ClickTimer = static_cast<uint32_t>(getint(text, 0, INT32_MAX)) + 1;
}

// GUI RESET LCDPANEL
void GuiReset(Text text)
{
    if (!checkstring(text, "LCDPANEL"))
        StandardError(Err::UnknownCommand);
    InitDisplaySPI(true);
    InitDisplayI2C(true);
    if (TouchIsConfigured() && Option.TOUCH_CAP == kTouchResistive)
        PrimeTouchController();
}

// Changes the options in memory only. A caller that wants them to last has to call SaveOptions.
void StoreCalibration(bool swaps_axes, Point zero, double x_scale, double y_scale)
{
    Option.TOUCH_SWAPXY = swaps_axes;
    Option.TOUCH_XZERO = zero.x;
    Option.TOUCH_YZERO = zero.y;
    Option.TOUCH_XSCALE = static_cast<float>(x_scale);
    Option.TOUCH_YSCALE = static_cast<float>(y_scale);
}

// The raw readings at the top left, top right, bottom left and bottom right target.
std::array<Point, 4> ReadTargets()
{
    constexpr int kNoise = 15;
    std::array<Point, 4> raw;
    raw[0] = GetCalibration(kTargetInset, kTargetInset);
    raw[1] = GetCalibration(HRes - kTargetInset, kTargetInset);
    // Two targets at opposite sides must differ clearly on at least one axis. Readings of (2000,
    // 1990) and (2010, 1985) differ by 10 and 5, both within the noise, so the calibration stops
    // before the lower targets are asked for.
    if (std::abs(raw[1].x - raw[0].x) <= kNoise && std::abs(raw[1].y - raw[0].y) <= kNoise)
        error("Touch hardware failure %,%,%,%", raw[0].x, raw[1].x, raw[0].y, raw[1].y);
    raw[2] = GetCalibration(kTargetInset, VRes - kTargetInset);
    raw[3] = GetCalibration(HRes - kTargetInset, VRes - kTargetInset);
    return raw;
}

// The two top targets share a row, so readings of y on both sides of the middle mean that y runs across.
bool AxesAreSwapped(const std::array<Point, 4>& raw)
{
    // Half the largest y reading serves as the middle. Top readings of 300 and 310 with 3500 below
    // give 1750, and both lie under it, so the axes are straight. Top readings of 300 and 3500 lie
    // on either side, so they are swapped.
    const int middle = std::ranges::max(raw, {}, &Point::y).y / 2;
    return (raw[0].y > middle && raw[1].y < middle) || (raw[0].y < middle && raw[1].y > middle);
}

// Tries the new calibration on the one target that had no part in it.
void ReportCalibration(Point raw)
{
    constexpr int kTolerance = 16;
    constexpr int kSecondLineY = 36;
    // The target's known position minus the position that the new calibration gives for its
    // reading, in pixels. Both axes must come within 16.
    const int dx = TruncateToInt(HRes - kTargetInset - (raw.x - Option.TOUCH_XZERO) * Option.TOUCH_XSCALE);
    const int dy = TruncateToInt(VRes - kTargetInset - (raw.y - Option.TOUCH_YZERO) * Option.TOUCH_YSCALE);
    const bool is_accurate = std::abs(dx) <= kTolerance && std::abs(dy) <= kTolerance;
    const char* verdict = is_accurate ? "Done. No errors" : "Warning: Inaccurate calibration";
    char deviation[64];
    std::snprintf(deviation, sizeof deviation, "Deviation X = %d, Y = %d (pixels)", dx, dy);

    CurrentX = CurrentY = 0;
    KXPrintf("%s\r\n%s\r\n", verdict, deviation);
    // Skipped when the display is the console, which has already shown both lines.
    if (!Option.DISPLAY_CONSOLE) {
        GUIPrintString(0, 0, FontCode(2), {}, kWhite, kBlack, verdict);
        GUIPrintString(0, kSecondLineY, FontCode(2), {}, kWhite, kBlack, deviation);
    }
}

void CalibrateByTargets()
{
    // Refused while a program is running; the form with five values is still allowed there.
    if (CurrentLinePtr)
        StandardError(Err::InvalidInProgram);
    // Zero offsets and scales of 1 have to be in place before the targets are read, so that an
    // earlier calibration does not colour the readings.
    StoreCalibration(false, {0, 0}, 1, 1);
    std::array<Point, 4> raw = ReadTargets();
    const bool swaps_axes = AxesAreSwapped(raw);
    // From here on x runs across the display, as the formulas below expect.
    for (Point& reading : raw)
        reading = swaps_axes ? Point{reading.y, reading.x} : reading;
    // Equal readings would make the divisions below divide by zero.
    if (raw[1].x == raw[0].x || raw[2].y == raw[0].y)
        error("Touch hardware failure %,%,%,%", raw[0].x, raw[1].x, raw[0].y, raw[2].y);

    // Pixels per step of the reading. On a display 320 wide, readings of 300 and 3500 give 260 /
    // 3200 = 0.08125, and the zero is 300 - 30 / 0.08125, cut to -69. An axis that runs backwards
    // gets a negative scale and needs no special case. The scales become float first, so the zero
    // is worked out with the values that are stored.
    const auto x_scale = static_cast<float>((HRes - 2.0 * kTargetInset) / (raw[1].x - raw[0].x));
    const auto y_scale = static_cast<float>((VRes - 2.0 * kTargetInset) / (raw[2].y - raw[0].y));
    const Point zero = {TruncateToInt(raw[0].x - kTargetInset / x_scale),
                        TruncateToInt(raw[0].y - kTargetInset / y_scale)};
    StoreCalibration(swaps_axes, zero, x_scale, y_scale);
    SaveOptions();
    // The options are saved by now, so a warning does not undo the calibration.
    ReportCalibration(raw[3]);
}

// GUI CALIBRATE [swap, x zero, y zero, x scale, y scale], the scales in ten-thousandths
void GuiCalibrate(Text text)
{
    if (!TouchIsConfigured())
        error("Touch not configured");
    if (AtStatementEnd(text))
        return CalibrateByTargets();
    const Arguments args(text, 5, 5);
    int values[5];
    for (int n = 0; n < 5; ++n)
        values[n] = static_cast<int>(args.Int(n));
    // A scale of 813 is stored as 0.0813.
    StoreCalibration(values[0] != 0, {values[1], values[2]}, values[3] / 10000.0, values[4] / 10000.0);
    // Within a program the values take effect without being saved.
    if (!CurrentLinePtr)
        SaveOptions();
}

// A line feed that is left over from the command does not count.
bool TestIsInterrupted()
{
    return getConsole() >= '\r';
}

// GUI TEST LCDPANEL
void TestPanel(Text)
{
    constexpr int kOutline = 0x000001;
    const uint64_t start = time_us_64();
    std::minstd_rand random(static_cast<uint32_t>(start));
    // The limit is raised to at least 1 because a remainder by 0 is undefined, and size / 7 is 0
    // on a very small display.
    const auto below = [&](int limit) { return static_cast<int>(random() % std::max(limit, 1)); };
    const int size = std::max(HRes, VRes);
    int64_t circles = 0;
    for (; !TestIsInterrupted(); ++circles) {
        const int fill = rgb(below(8) * 32, below(8) * 32, below(8) * 32);
        DrawCircle(below(HRes), below(VRes), size / 35 + below(size / 7), 1, kOutline, fill, 1.0);
    }
    // At least one microsecond is assumed, so stopping at once cannot divide by zero.
    const double seconds = static_cast<double>(std::max<uint64_t>(time_us_64() - start, 1)) / 1e6;
    ClearScreen(gui_bcolour);
    PFlt(static_cast<double>(circles) / seconds);
    KXPrintString(" Circles per Second");
}

void MarkTouch(int finger, int colour)
{
    const int x = GetTouch(finger | kAxisX);
    const int y = GetTouch(finger | kAxisY);
    // A reading of -1 on either axis means that there is no touch to mark.
    if (x != -1 && y != -1)
        DrawBox(x - 1, y - 1, x + 1, y + 1, 0, colour, colour);
}

// GUI TEST TOUCH
void TestTouch(Text)
{
    constexpr int kCyan = 0x00FFFF;
    ClearScreen(gui_bcolour);
    while (!TestIsInterrupted()) {
        MarkTouch(0, kWhite);
        // The second finger is asked for only when the touch panel is not resistive.
        if (Option.TOUCH_CAP != kTouchResistive)
            MarkTouch(kSecondFinger, kCyan);
        sleep_ms(1);
    }
    ClearScreen(gui_bcolour);
}

void GuiTest(Text text)
{
    static constexpr Subcommand kForms[] = {{"LCDPANEL", TestPanel}, {"TOUCH", TestTouch}};
    if (!TrySubcommand(text, kForms))
        StandardError(Err::UnknownCommand);
}

void cmd_gui_display(Text text)
{
    static constexpr Subcommand kForms[] = {{"BITMAP", GuiBitmap},
                                            {"BEEP", GuiBeep},
                                            {"RESET", GuiReset},
                                            {"CALIBRATE", kEdition.has_panels ? GuiCalibrate : nullptr},
                                            {"TEST", GuiTest}};
    // Pointer forms get the text first, and the error is raised only when the table does not know
    // the keyword either.
    if (!RunPointerForm(text) && !TrySubcommand(text, kForms))
        StandardError(Err::UnknownCommand);
}

} // namespace

// The display is checked before any form runs. Control forms are tried first, and only text that
// they do not take goes on to the display forms.
void cmd_gui()
{
    CheckDisplay();
    if (!RunGuiControlForm(cmdline))
        cmd_gui_display(cmdline);
}

} // namespace fw
