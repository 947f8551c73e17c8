/*
 * Maps the names of built-in values to small functions that read interpreter and device state, and
 * evaluates the two functions FLAG and TOUCH. FindSystemValue hands back a function and does not
 * call it, so a value is read from the globals when the caller runs that function, not at lookup.
 * FLAG and TOUCH scan their own parentheses from the current position and return early once an
 * error is raised. FLAG and the KX.FLAGS row read the same set of bits.
 */
#include "host/interpreter/functions/system_values.h"

#include "host/devices/models/display/display.h"
#include "host/devices/models/display/pointer.h"
#include "host/devices/models/pc_input.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/run/keyboard_interrupts.h"
#include "host/interpreter/core/run/run_control.h"
#include "host/interpreter/core/statements/flags.h"
#include "host/interpreter/frontend.h"
#include "host/interpreter/graphics/text.h"
#include "host/interpreter/hardware/board_statements.h"
#include "host/interpreter/hardware/buses/one_wire.h"
#include "host/interpreter/network/network_messages.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/slots.h"

#include <algorithm>

namespace host {
namespace {

// The console size is in characters, and that is what KX.WIDTH and KX.HEIGHT report. KX.HPOS and
// KX.VPOS are in pixels, obtained through the size of a character cell.
constexpr int kConsoleColumns = 80;
constexpr int kConsoleRows = 24;
constexpr int kConsoleCharWidth = 8;
constexpr int kConsoleCharHeight = 12;

void Number(InterpValue& result, double x)
{
    SetValueFloat(result, x);
}

int64_t FontCellSize(bool width)
{
    // Built anew on each call, so the result follows a change of font. The cell size is widened to
    // 64 bits before it is multiplied by the scale.
    const HostFont font(g_ScreenFont);
    return static_cast<int64_t>(width ? font.CellWidth() : font.CellHeight()) * g_ScreenFontScale;
}

// The functions capture nothing, so they convert to plain pointers and the table can be a
// compile-time constant.
struct SystemValue {
    std::string_view name;
    ScanningFunction evaluate;
};

// The stepper queue belongs to a device that this engine does not run, so it reads as a board on which nothing has
// been queued.
constexpr SystemValue kSystemValues[] = {
    {"KX.VER", [](InterpValue& v) { Number(v, 7); }},
    {"KX.DEVICE$", [](InterpValue& v) { SetValueString(v, GetPlatformName()); }},
    {"KX.MESSAGE$", [](InterpValue& v) { SetValueString(v, std::string_view(g_NetworkValues.message)); }},
    {"KX.TOPIC$", [](InterpValue& v) { SetValueString(v, std::string_view(g_NetworkValues.topic)); }},
    {"KX.ADDRESS$", [](InterpValue& v) { SetValueString(v, std::string_view(g_NetworkValues.address)); }},
    {"KX.ERRLINE", [](InterpValue& v) { Number(v, g_OnErrorState.error_line); }},
    {"KX.CMDLINE$", [](InterpValue& v) { SetValueString(v, g_RunCommandLine); }},
    {"KX.SUPPLY", [](InterpValue& v) { Number(v, 5); }},
    {"KX.WIDTH", [](InterpValue& v) { Number(v, kConsoleColumns); }},
    {"KX.HEIGHT", [](InterpValue& v) { Number(v, kConsoleRows); }},
    {"KX.HPOS",
     [](InterpValue& v) { Number(v, kConsoleCharWidth * static_cast<double>(g_ConsolePendingText.size())); }},
    {"KX.VPOS",
     [](InterpValue& v) {
         // The row wraps round at the console height: with 30 rows, 29 % 24 is 5, and 5 * 12 gives
         // 60. The max keeps an empty console at 0 instead of -12.
         SetValueInteger(v, std::max(GetConsoleRowCount() - 1, 0) % kConsoleRows * kConsoleCharHeight);
     }},
    {"KX.USB", [](InterpValue& v) { SetValueInteger(v, g_LastKeyUsage); }},
    {"KX.PS2", [](InterpValue& v) { SetValueInteger(v, g_Ps2Value); }},
    {"KX.CODE", [](InterpValue& v) { SetValueInteger(v, 0); }},
    {"KX.WATCHDOG", [](InterpValue& v) { Number(v, g_BootReason.find("Watchdog") != std::string::npos); }},
    {"KX.HRES", [](InterpValue& v) { Number(v, g_DisplayState.Width); }},
    {"KX.VRES", [](InterpValue& v) { Number(v, g_DisplayState.Height); }},
    {"KX.DISPLAY", [](InterpValue& v) { Number(v, g_DisplayState.Width > 0); }},
    {"KX.FONTWIDTH", [](InterpValue& v) { Number(v, static_cast<double>(FontCellSize(true))); }},
    {"KX.FONTHEIGHT", [](InterpValue& v) { Number(v, static_cast<double>(FontCellSize(false))); }},
    {"KX.FLAGS", [](InterpValue& v) { Number(v, static_cast<double>(g_Flags)); }},
    {"KX.ONEWIRE", [](InterpValue& v) { Number(v, GetOneWirePresence()); }},
    {"KX.PERSISTENT", [](InterpValue& v) { Number(v, static_cast<double>(g_PersistentValue)); }},
};

} // namespace

ScanningFunction FindSystemValue(std::string_view name)
{
    // The comparison is exact, so the name must arrive in capitals and with its "$" where it has
    // one. A null result means that the name is no system value.
    const auto* row = std::ranges::find(kSystemValues, name, &SystemValue::name);
    return row == std::end(kSystemValues) ? nullptr : row->evaluate;
}

void FnFlag(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    const int64_t n = EvalInteger();
    // A pending error is tested first, because `n` means nothing after a failed expression. The
    // range must hold before the shift below, which is undefined for a count outside 0 to 63.
    if (ErrorPending() || !ExpectText(")", "Expected )") || !Require(n >= 0 && n <= 63, "FLAG number must be 0 to 63"))
        return;
    // The mask drops the higher flags: with flags 0 and 2 set the word is 5, and FLAG(2) is (5 >>
    // 2) & 1 = 1.
    SetValueFloat(result, static_cast<double>((g_Flags >> n) & 1));
}

void FnTouch(InterpValue& result)
{
    if (!ExpectText("(", "Expected ("))
        return;
    // The selector is read as a bare name and not evaluated, so a program variable called X plays
    // no part.
    const std::string selector = ScanName();
    if (!ExpectText(")", "Use TOUCH(X) or TOUCH(Y)"))
        return;
    // X2 and Y2 are accepted but give -1, as no second touch point is read here; another name
    // raises the error.
    if (selector == "X")
        SetValueFloat(result, g_PointerState.touch.x);
    else if (selector == "Y")
        SetValueFloat(result, g_PointerState.touch.y);
    else if (Require(selector == "X2" || selector == "Y2", "Use TOUCH(X), TOUCH(Y), TOUCH(X2) or TOUCH(Y2)"))
        SetValueFloat(result, -1);
}

} // namespace host
