// GUI: the touch-screen side of the boards' GUI command, as far as the simulator needs it. The mouse on the Display
// window is the touch screen.

#include "host/devices/models/display/colour_modes.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/display/pointer.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/functions/random.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/shapes.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/graphics/text.h"

#include <algorithm>

namespace host {
namespace {

constexpr int kTestCircles = 60;

// The routines of GUI INTERRUPT, with their pending flags.
InterruptFlag g_GuiPenDownSub;
InterruptFlag g_GuiPenUpSub;

void ResetGuiState()
{
    g_GuiPenDownSub = {};
    g_GuiPenUpSub = {};
    g_TouchTestMode = false;
}
const RunReset kReset{ResetGuiState, ResetTime::RunStart};

// The pen's edges, as the touch poll has seen them, become interrupts while a routine is set for them.
const InterruptSource kPenDown{InterruptPriority::TouchDown,
                               [] { return !g_GuiPenDownSub.routine.empty() && g_PointerState.pen_went_down; },
                               [] {
                                   g_PointerState.pen_went_down = false;
                                   return g_GuiPenDownSub.routine;
                               }};
const InterruptSource kPenUp{InterruptPriority::TouchUp,
                             [] { return !g_GuiPenUpSub.routine.empty() && g_PointerState.pen_went_up; },
                             [] {
                                 g_PointerState.pen_went_up = false;
                                 return g_GuiPenUpSub.routine;
                             }};

bool RequireDisplayImage()
{
    return Require(g_DisplayState.Width > 0 && PictureOf(Surface::Display).Exists(), kDisplayNotConfigured);
}

// The bit for pixel k of the pattern, the top-left one first.
bool IsPatternBitSet(const InterpValue& bits, __int128 k, __int128 pixels)
{
    if (bits.IsString()) {
        const __int128 index = k / 8;
        return index < static_cast<__int128>(bits.text.size()) && (bits.text[index] & 0x80 >> k % 8) != 0;
    }
    // A number that the value holds exactly keeps all 64 bits; a double has only 53 of them.
    const int64_t number = bits.IsInteger() ? bits.integer : static_cast<int64_t>(bits.number);
    const auto shift = static_cast<unsigned>(static_cast<uint64_t>(pixels - 1 - k) % 64);
    return (static_cast<uint64_t>(number) >> shift & 1) != 0;
}

// The pattern's columns (or rows) from `first` up to `last` reach the picture, which is `size` pixels across.
void VisibleRange(int64_t origin, int64_t scale, int64_t count, int64_t size, int64_t& first, int64_t& last)
{
    const auto floor_div = [](__int128 a, __int128 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    // Both stay within 0..count in 128 bits: an origin far off the picture must not wrap round into a huge range.
    const __int128 whole = std::max<int64_t>(count, 0);
    const __int128 from = std::clamp<__int128>(floor_div(-static_cast<__int128>(origin), scale), 0, whole);
    const __int128 to = floor_div(size - 1 - static_cast<__int128>(origin), scale) + 1;
    first = static_cast<int64_t>(from);
    last = static_cast<int64_t>(std::clamp<__int128>(to, from, whole));
}

// BITMAP x, y, bits [, width [, height [, scale [, c [, bc]]]]]
void Bitmap()
{
    if (!RequireDisplayImage())
        return;
    constexpr std::string_view kUsage = "Use GUI BITMAP x, y, bits [, width [, height [, scale [, c [, bc]]]]]";
    const int64_t x = EvalInteger();
    ReadComma(kUsage);
    const int64_t y = EvalInteger();
    ReadComma(kUsage);
    const InterpValue bits = EvalExpression();
    int64_t width = 8, height = 8, scale = g_ScreenFontScale;
    int64_t colour = g_DisplayState.ForegroundColour, background = kNoFill;
    for (int64_t* value : {&width, &height, &scale, &colour, &background})
        ScanOptionalCommaInt(*value);
    if (!ExpectStatementEnd())
        return;
    scale = std::clamp<int64_t>(scale, 1, kCoordinateLimit);

    Picture& picture = DrawingPicture();
    const Pixel ink = ColourToScreenRgb(colour);
    const __int128 pixels = static_cast<__int128>(std::max<int64_t>(width, 0)) * std::max<int64_t>(height, 0);
    int64_t first_column = 0, last_column = 0, first_row = 0, last_row = 0;
    VisibleRange(x, scale, width, picture.Width(), first_column, last_column);
    VisibleRange(y, scale, height, picture.Height(), first_row, last_row);
    for (int64_t row = first_row; row < last_row; ++row) {
        for (int64_t column = first_column; column < last_column; ++column) {
            const Area square{x + column * scale, y + row * scale, scale, scale};
            if (IsPatternBitSet(bits, static_cast<__int128>(row) * width + column, pixels))
                picture.Fill(square, ink);
            else if (background >= 0)
                picture.Fill(square, ColourToScreenRgb(background));
        }
    }
}

// CALIBRATE ...
void Calibrate()
{
    SkipRestOfStatement();
    SetStatusText("GUI CALIBRATE: the Display window's mouse is the touch screen, so no calibration is needed");
}

// RESET LCDPANEL
void Reset()
{
    ScanName();
    SkipRestOfStatement();
}

// TEST TOUCH | TEST LCDPANEL
void Test()
{
    const std::string word = ScanName();
    SkipRestOfStatement();
    if (!RequireDisplayImage())
        return;
    Picture& display = PictureOf(Surface::Display);
    const int width = g_DisplayState.Width, height = g_DisplayState.Height;
    if (word == "TOUCH") {
        display.Fill({0, 0, width, height}, kBlackPixel);
        g_TouchTestMode = true;
        SetStatusText("GUI TEST TOUCH: click on the Display window (it stops at the next RUN)");
    } else {
        for (int i = 0; i < kTestCircles; ++i) {
            const auto colour = static_cast<Pixel>(RandomUpTo(255) << 16 | RandomUpTo(255) << 8 | RandomUpTo(255));
            const int64_t radius = 2 + RandomUpTo(height / 4);
            const int64_t cy = RandomUpTo(height);
            const int64_t cx = RandomUpTo(width);
            FillOval(display, Oval::Ellipse({cx, cy}, radius, radius), colour);
        }
    }
    g_DisplayState.RefreshNeeded = true;
}

bool IsRoutineOrLabel(const std::string& name)
{
    return g_SubTable.contains(name) || g_Labels.contains(name);
}

// INTERRUPT down [, up]
void Interrupt()
{
    SkipBlanks();
    g_GuiPenDownSub.routine = AcceptText("0") ? "" : ScanName();
    g_GuiPenUpSub.routine.clear();
    if (AcceptText(","))
        g_GuiPenUpSub.routine = ScanName();
    if (!ExpectStatementEnd())
        return;
    for (InterruptFlag* flag : {&g_GuiPenDownSub, &g_GuiPenUpSub}) {
        if (!flag->routine.empty() && !IsRoutineOrLabel(flag->routine)) {
            SetInterpreterError("GUI INTERRUPT: " + flag->routine + " not found");
            flag->routine.clear();
            return;
        }
    }
    // Only touches from now on call the routines.
    g_PointerState.pen_went_down = g_PointerState.pen_went_up = false;
}

} // namespace

void StmtGui()
{
    static constexpr Subcommand kForms[] = {
        {"BITMAP", Bitmap}, {"CALIBRATE", Calibrate}, {"RESET", Reset}, {"TEST", Test}, {"INTERRUPT", Interrupt}};
    DispatchSubcommand(kForms, "Use GUI BITMAP | CALIBRATE | TEST LCDPANEL | TEST TOUCH | RESET LCDPANEL | INTERRUPT");
}

} // namespace host
