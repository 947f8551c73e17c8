/*
 * Maps each function name to how its arguments are read and which code computes it, and answers
 * lookups by name. Rows come in two working forms: some get values already evaluated, others scan
 * the source themselves. A few rows carry no code at all and exist to be listed, while others can
 * be called but stay off the list, some of them depending on the board. So finding a function to
 * run and asking whether a name is listed are separate questions with separate answers.
 */
#include "host/interpreter/functions/function_table.h"
#include "host/interpreter/core/memory/memory_access.h"
#include "host/interpreter/functions/binary_strings.h"
#include "host/interpreter/functions/dates.h"

#include "common/text/split.h"
#include "host/devices/models/board.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/functions/builtins.h"
#include "host/interpreter/functions/long_string_functions.h"
#include "host/interpreter/functions/system_values.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/hardware/buses/one_wire.h"
#include "host/interpreter/hardware/buses/spi.h"
#include "host/interpreter/hardware/devices/controller_statements.h"
#include "host/interpreter/hardware/devices/distance.h"
#include "host/interpreter/hardware/pins/pin_statements.h"
#include "host/interpreter/hardware/pio/pio_statement.h"
#include "host/interpreter/storage/file_statements.h"
#include "host/interpreter/storage/open_files.h"
#include "host/interpreter/hardware/buses/i2c_statements.h"
#include "host/interpreter/functions/math_function.h"
#include "host/interpreter/functions/gps_function.h"

namespace host {
namespace {

// These texts are worded to follow the function's name, hence the leading space: "PI takes no
// arguments".
constexpr std::string_view kTakesNone = " takes no arguments";
constexpr std::string_view kNeedsOne = " needs one argument";
constexpr std::string_view kNeedsOneOrTwo = " needs one or two arguments";
constexpr std::string_view kNeedsTwo = " needs two arguments";
constexpr std::string_view kNeedsTwoOrThree = " needs two or three arguments";
// Shared by EPOCH and DAY$. DATETIME$ has a message of its own, since it takes a number in place
// of a date string.
constexpr std::string_view kNeedsDate = " needs one argument (a date string or NOW)";

// It is given its arguments' values. The last letter of `kinds` also holds for any further ones.
constexpr BuiltinFunction Computed(std::string_view name, ValueFunction compute, ArgumentCount count,
                                   std::string_view kinds, std::string_view wrong_count)
{
    // The scanning function is null and the compute function set, which is how the two forms
    // differ in a row. For example, the kinds "sn" with a count of 2 to 3 make the first argument
    // of MID$ a string and both others numbers.
    return {name, FunctionSyntax::Values, count, nullptr, compute, kinds, wrong_count};
}

// It reads its own brackets. The count is only for the checker.
constexpr BuiltinFunction Bracketed(std::string_view name, ScanningFunction scan, ArgumentCount count = {})
{
    // The compute function, kinds and count message keep their defaults, because the scanning
    // function checks its own arguments and raises its own errors. The count must still agree with
    // what that function accepts, as FunctionNeedsArguments relies on its minimum.
    return {name, FunctionSyntax::Brackets, count, scan};
}

// The table of system values evaluates it; it is here to be listed.
constexpr BuiltinFunction SystemValue(std::string_view name)
{
    // Neither function is set, so FindBuiltinFunction returns null for such a name, while
    // HostFunctionList and IsHostFunction still report it.
    return {name, FunctionSyntax::Bare};
}

constexpr BuiltinFunction Unlisted(std::string_view name, FunctionSyntax syntax, ScanningFunction scan,
                                   bool (*is_offered)() = nullptr)
{
    // Named fields are used because the last two lie beyond those that the other helpers fill. A
    // null is_offered means that the function is there on every board.
    return {.name = name, .syntax = syntax, .scan = scan, .is_offered = is_offered, .is_listed = false};
}

// A lookup takes the first row with the name, so a second row with the same name would never be
// reached. The row order is also the order of HostFunctionList. Names are in upper case with their
// "$", and they must be looked up that way. Rows written out in braces are those whose syntax no
// helper covers, such as INSTR, VARADDR and the functions that accept NOW. To add a function,
// declare it with the signature its form needs: Arguments and a result for computed rows, a result
// alone for scanning ones.
const BuiltinFunction kFunctions[] = {
    // Numbers
    Computed("ABS", FnAbs, {1, 1}, "n", kNeedsOne),
    Computed("INT", FnInt, {1, 1}, "n", kNeedsOne),
    Computed("FIX", FnFix, {1, 1}, "n", kNeedsOne),
    Computed("CINT", FnCint, {1, 1}, "n", kNeedsOne),
    Computed("SGN", FnSgn, {1, 1}, "n", kNeedsOne),
    Computed("SQR", FnSqr, {1, 1}, "n", kNeedsOne),
    Computed("SIN", FnSin, {1, 1}, "n", kNeedsOne),
    Computed("COS", FnCos, {1, 1}, "n", kNeedsOne),
    Computed("TAN", FnTan, {1, 1}, "n", kNeedsOne),
    Computed("ATN", FnAtn, {1, 1}, "n", kNeedsOne),
    Computed("ACOS", FnAcos, {1, 1}, "n", kNeedsOne),
    Computed("ASIN", FnAsin, {1, 1}, "n", kNeedsOne),
    Computed("EXP", FnExp, {1, 1}, "n", kNeedsOne),
    Computed("LOG", FnLog, {1, 1}, "n", kNeedsOne),
    Computed("RAD", FnRad, {1, 1}, "n", kNeedsOne),
    Computed("DEG", FnDeg, {1, 1}, "n", kNeedsOne),
    Computed("ATAN2", FnAtan2, {2, 2}, "n", kNeedsTwo),
    Computed("BIT", FnBit, {2, 2}, "n", kNeedsTwo),
    Computed("MAX", FnMax, {1, kAnyNumberOfArguments}, "n", " needs arguments"),
    Computed("MIN", FnMin, {1, kAnyNumberOfArguments}, "n", " needs arguments"),
    Computed("CHOICE", FnChoice, {3, 3}, "n*", " needs three arguments"),
    Computed("RND", FnRnd, {0, 1}, "*", " takes at most one argument"),
    Computed("PI", FnPi, {0, 0}, "", kTakesNone),
    Bracketed("MATH", FnMath, {1, 8}),

    // Strings
    Computed("LEN", FnLen, {1, 1}, "s", kNeedsOne),
    Computed("UCASE$", FnUcase, {1, 1}, "s", kNeedsOne),
    Computed("LCASE$", FnLcase, {1, 1}, "s", kNeedsOne),
    Computed("VAL", FnVal, {1, 1}, "s", kNeedsOne),
    Computed("ASC", FnAsc, {1, 1}, "s", kNeedsOne),
    Computed("CHR$", FnChr, {1, 1}, "n", kNeedsOne),
    Computed("SPACE$", FnSpace, {1, 1}, "n", kNeedsOne),
    Computed("LEFT$", FnLeft, {2, 2}, "sn", kNeedsTwo),
    Computed("RIGHT$", FnRight, {2, 2}, "sn", kNeedsTwo),
    Computed("MID$", FnMid, {2, 3}, "sn", kNeedsTwoOrThree),
    Computed("BYTE", FnByte, {2, 2}, "sn", kNeedsTwo),
    Computed("STRING$", FnString, {2, 2}, "n*", kNeedsTwo),
    Computed("FIELD$", FnField, {3, 4}, "sns", " needs three or four arguments"),
    Computed("TRIM$", FnTrim, {1, 3}, "ss*", " needs one to three arguments"),
    {"INSTR", FunctionSyntax::ValuesAndVariable, {2, 4}, nullptr, FnInstr, "*", " needs two to four arguments"},
    Computed("STR$", FnStr, {1, 4}, "nnns", " needs one to four arguments"),
    Computed("FORMAT$", FnFormat, {1, 2}, "ns", kNeedsOneOrTwo),
    Computed("HEX$", FnHex, {1, 2}, "n", kNeedsOneOrTwo),
    Computed("BIN$", FnBin, {1, 2}, "n", kNeedsOneOrTwo),
    Computed("OCT$", FnOct, {1, 2}, "n", kNeedsOneOrTwo),
    Computed("BASE$", FnBase, {2, 3}, "n", kNeedsTwoOrThree),
    Bracketed("BIN2STR$", FnBin2Str, {2, 3}),
    Bracketed("STR2BIN", FnStr2Bin, {2, 3}),

    // Arrays, long strings, structures and memory
    Bracketed("BOUND", FnBound, {1, 2}),
    Bracketed("LLEN", FnLlen, {1, 1}),
    Bracketed("LGETBYTE", FnLgetbyte, {2, 2}),
    Bracketed("LGETSTR$", FnLgetstr, {3, 3}),
    Bracketed("LINSTR", FnLinstr, {2, 4}),
    Bracketed("LCOMPARE", FnLcompare, {2, 2}),
    Bracketed("LINPUT", FnLinput, {3, 3}),
    Bracketed("JSON$", FnJson, {2, 2}),
    Bracketed("STRUCT", FnStruct, {1, 4}),
    Bracketed("PEEK", FnPeek, {1, 2}),
    Bracketed("FLAG", FnFlag, {1, 1}),
    {"VARADDR", FunctionSyntax::VariableName, {}, FnVaraddr},

    // Time
    Computed("TIMER", FnTimer, {0, 0}, "", kTakesNone),
    Computed("DATE$", FnDate, {0, 0}, "", kTakesNone),
    Computed("TIME$", FnTime, {0, 0}, "", kTakesNone),
    {"DATETIME$",
     FunctionSyntax::ValueOrNow,
     {1, 1},
     nullptr,
     FnDatetime,
     "n",
     " needs one argument (a number or NOW)"},
    {"EPOCH", FunctionSyntax::ValueOrNow, {1, 1}, nullptr, FnEpoch, "s", kNeedsDate},
    {"DAY$", FunctionSyntax::ValueOrNow, {1, 1}, nullptr, FnDay, "s", kNeedsDate},

    // The interpreter and the system
    Bracketed("EVAL", FnEval, {1, 1}),
    Bracketed("CALL", FnCall, {1, kAnyNumberOfArguments}),
    Unlisted("KX.ERRNO", FunctionSyntax::Bare, FnErrno),
    Unlisted("KX.ERRMSG$", FunctionSyntax::Bare, FnErrmsg),
    Bracketed("KX.INFO", FnKxInfo, {1, 1}),
    Bracketed("KX.INFO$", FnKxInfo, {1, 1}),
    SystemValue("KX.FONTWIDTH"),
    SystemValue("KX.FONTHEIGHT"),
    SystemValue("KX.MESSAGE$"),
    SystemValue("KX.TOPIC$"),
    SystemValue("KX.ADDRESS$"),
    SystemValue("KX.VER"),
    SystemValue("KX.DEVICE$"),
    SystemValue("KX.ERRLINE"),
    SystemValue("KX.CMDLINE$"),
    SystemValue("KX.SUPPLY"),
    SystemValue("KX.WIDTH"),
    SystemValue("KX.HEIGHT"),
    SystemValue("KX.HPOS"),
    SystemValue("KX.WATCHDOG"),
    SystemValue("KX.FLAGS"),
    SystemValue("KX.PERSISTENT"),
    SystemValue("KX.DISPLAY"),
    SystemValue("KX.HRES"),
    SystemValue("KX.VRES"),

    // The console and files
    Computed("INKEY$", FnInkey, {0, 0}, "", kTakesNone),
    Computed("POS", FnPos, {}, "", kTakesNone),
    Computed("TAB", FnTab, {1, 1}, "*", "() can only be used in PRINT"),
    Bracketed("EOF", FnEof, {1, 1}),
    Bracketed("LOC", FnLoc, {1, 1}),
    Bracketed("LOF", FnLof, {1, 1}),
    Bracketed("INPUT$", FnInput, {2, 2}),
    Bracketed("DIR$", FnDir, {0, 2}),
    {"CWD$", FunctionSyntax::Bare, {0, 0}, FnCwd},

    // The display
    Bracketed("RGB", FnRgb, {1, 3}),
    Bracketed("PIXEL", FnPixel, {2, 2}),
    Bracketed("SPRITE", FnSprite, {1, 3}),
    Bracketed("TILEMAP", FnTilemap, {1, kAnyNumberOfArguments}),
    Bracketed("CLICK", FnClick, {1, 1}),
    Bracketed("TOUCH", FnTouch, {1, 1}),
    Unlisted("MAP", FunctionSyntax::Brackets, FnMap, [] { return g_Board.video || g_Board.rp2350; }),
    Unlisted("GETSCANLINE", FunctionSyntax::Bare, FnGetscanline, [] { return g_Board.video; }),
    Bracketed("DRAW3D", FnDraw3d, {1, 1}),
    Bracketed("RAY", FnRay, {1, 3}),
    Bracketed("FRAME", FnFrame, {1, 3}),
    Bracketed("MSGBOX", FnMsgbox, {2, 5}),

    // Pins
    Bracketed("PIN", FnPin, {1, 1}),
    Bracketed("PORT", FnPort, {2, kAnyNumberOfArguments}),
    Bracketed("PULSIN", FnPulsin, {2, 4}),
    Bracketed("PIO", FnPio, {1, 8}),

    // Buses and devices
    Bracketed("SPI", FnSpi, {1, 1}),
    Bracketed("SPI2", FnSpi2, {1, 1}),
    Bracketed("TEMPR", FnTempr, {1, 2}),
    Bracketed("DISTANCE", FnDistance, {1, 2}),
    Bracketed("DEVICE", FnDevice, {1, 2}),
    Bracketed("KEYDOWN", FnKeydown, {1, 1}),
    {"KX.I2C", FunctionSyntax::Bare, {}, FnI2cStatus},
    Bracketed("GPS", FnGps, {1, 1}),
};

// Finds a row whether or not it can be run, is offered or is listed; the callers below apply those
// tests themselves.
const BuiltinFunction* FindRow(std::string_view name)
{
    const BuiltinFunction* row = std::ranges::find(kFunctions, name, &BuiltinFunction::name);
    return row != std::end(kFunctions) ? row : nullptr;
}

} // namespace

const BuiltinFunction* FindBuiltinFunction(std::string_view name)
{
    const BuiltinFunction* row = FindRow(name);
    // The board is asked on each call and the answer is not stored, so it follows the current
    // model. MAP is found when the board has video or is an rp2350, and on others the name gives
    // null, just like an unknown one.
    return row && (row->scan || row->compute) && (!row->is_offered || row->is_offered()) ? row : nullptr;
}

std::span<const std::string_view> HostFunctionList()
{
    // Built once, on the first call, and never changed after that, so the returned span stays
    // valid for the rest of the program.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> listed;
        for (const BuiltinFunction& row : kFunctions) {
            // Only the listed flag counts here, not is_offered. The stored list therefore does not
            // depend on the board that was set at the first call.
            if (row.is_listed)
                listed.push_back(row.name);
        }
        return listed;
    }();
    return names;
}

// True for KX.VER, which has no code in this table, and false for KX.ERRNO, which does. Use
// FindBuiltinFunction to learn whether a name can be run from here.
bool IsHostFunction(std::string_view name)
{
    const BuiltinFunction* row = FindRow(name);
    return row && row->is_listed;
}

ArgumentCount GetFunctionArgumentCount(std::string_view name)
{
    const BuiltinFunction* row = FindRow(name);
    // An unknown name gives a default count, the same as a row that was made without one, so the
    // result cannot tell the two apart.
    return row ? row->count : ArgumentCount();
}

// Goes by the minimum count: LEFT$ needs 2, so the answer is true, while RND allows 0 and gives
// false although it may take an argument.
bool FunctionNeedsArguments(std::string_view text)
{
    // The name is upper-cased first because the table is searched by exact match; "left$" would
    // find no row otherwise.
    return GetFunctionArgumentCount(common::UpperCase(NameBeforeParen(text))).min > 0;
}

} // namespace host
