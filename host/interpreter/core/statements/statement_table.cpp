/*
 * Ties each statement keyword to the function that carries it out, and tells which words are
 * commands. FindStatement gives the row for a keyword, whose compile function builds a Statement
 * or whose run function is the handler itself. HostCommandList gives the keywords as a list, and
 * IsHostCommand looks a word up in it. The two lookups draw on the same table but can answer
 * differently, since the list takes no account of handlers or of the board.
 */
#include "host/interpreter/core/statements/statement_table.h"
#include "host/interpreter/core/memory/memory_access.h"

#include "host/devices/models/board.h"
#include "host/devices/models/board_keywords.h"
#include "host/interpreter/core/run/trace.h"
#include "host/interpreter/core/scanner.h"
#include "host/interpreter/core/statements/dispatcher.h"
#include "host/interpreter/core/statements/flags.h"
#include "host/interpreter/core/statements/handlers.h"
#include "host/interpreter/core/variables/structures.h"
#include "host/interpreter/functions/astronomy_statements.h"
#include "host/interpreter/functions/dates.h"
#include "host/interpreter/functions/math_statement.h"
#include "host/interpreter/functions/random.h"
#include "host/interpreter/graphics/statements.h"
#include "host/interpreter/hardware/board_statements.h"
#include "host/interpreter/hardware/buses/i2c_statements.h"
#include "host/interpreter/hardware/buses/one_wire.h"
#include "host/interpreter/hardware/buses/rtc_statement.h"
#include "host/interpreter/hardware/buses/spi.h"
#include "host/interpreter/hardware/devices/camera_statement.h"
#include "host/interpreter/hardware/devices/controller_statements.h"
#include "host/interpreter/hardware/devices/ir_receiver.h"
#include "host/interpreter/hardware/devices/keypad.h"
#include "host/interpreter/hardware/devices/led_strings_statement.h"
#include "host/interpreter/hardware/devices/servo.h"
#include "host/interpreter/hardware/humid_statement.h"
#include "host/interpreter/hardware/lcd_statement.h"
#include "host/interpreter/hardware/pins/adc.h"
#include "host/interpreter/hardware/pins/pin_statements.h"
#include "host/interpreter/hardware/pio/pio_statement.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"
#include "host/interpreter/hardware/watchdog.h"
#include "host/interpreter/network/web_statement.h"
#include "host/interpreter/sound/play_forms.h"
#include "host/interpreter/storage/file_statements.h"
#include "host/interpreter/storage/open_files.h"
#include "host/interpreter/storage/program_commands.h"
#include "host/interpreter/storage/saved_variables.h"
#include "host/interpreter/storage/slots.h"

#include <typeinfo>

namespace host {
namespace {

// What the dispatcher makes of END SELECT. It is no command of its own.
constexpr std::string_view kEndSelect = "ENDSELECT";

// END IF, END SELECT, REM and DATA, which the step passes over.
class Nothing final : public Statement {
public:
    // The flag starts out false in Statement and its getter is not virtual, so the constructor has
    // to set it.
    Nothing() { only_opens_next_ = true; }
    void Run() const override {}
};

// Rows for statements without effect use this and not MakeAction with an empty function: that
// would make an object of another class, which DoesNothing would not recognise and whose
// only_opens_next_ would stay false.
StatementPtr MakeNothing()
{
    // A StatementPtr is the sole owner of its object, so each statement gets a Nothing of its own.
    return std::make_unique<Nothing>();
}

// The table is searched by one keyword, and LINE begins two different statements, so the word
// after it is tested here. LINE INPUT goes to StmtLineInput, and any other LINE to StmtLine.
void StmtLineInputOrDraw()
{
    if (AcceptKeyword("INPUT"))
        StmtLineInput();
    else
        StmtLine();
}

// Marks a row with a run handler as is_quick. Rows written without this helper leave the flag at
// its default.
constexpr StatementRow Quick(std::string_view keyword, void (*run)())
{
    return {.keyword = keyword, .run = run, .is_quick = true};
}

// The search runs from the top and takes the first match, so a second row with the same keyword
// would never be reached. Two keywords may share a function, as INC and CAT do, or COLOUR and
// COLOR. In the short form the second value is the run handler; compile has to be named. A row
// with a keyword alone, such as TIMER, cannot be found as a statement but still counts as a
// command word. SUB, FUNCTION and TYPE, when execution arrives at them, jump past the end of their
// definition.
const StatementRow kStatements[] = {
    // The flow of control
    {.keyword = "IF", .compile = CompileIf},
    {.keyword = "ELSEIF", .compile = CompileElseIf},
    {.keyword = "ELSE", .compile = CompileElse},
    {.keyword = "ENDIF", .compile = MakeNothing},
    {.keyword = "SELECT", .compile = CompileSelect},
    {.keyword = "CASE", .compile = CompileCase},
    {.keyword = kEndSelect, .compile = MakeNothing},
    {.keyword = "DO", .compile = CompileDo},
    {.keyword = "LOOP", .compile = CompileLoop},
    {.keyword = "WHILE", .compile = CompileWhile},
    {.keyword = "WEND", .compile = CompileWend},
    {.keyword = "FOR", .compile = CompileFor},
    {.keyword = "NEXT", .compile = CompileNext},
    {.keyword = "EXIT", .compile = CompileExit},
    {.keyword = "CONTINUE", .compile = CompileContinue},
    {.keyword = "GOTO", .compile = CompileGoto},
    {.keyword = "GOSUB", .compile = CompileGosub},
    {.keyword = "RETURN", .compile = MakeAction<StmtReturn>},
    {.keyword = "CALL", .compile = CompileCall},
    {"SUB", [] { PassOverRoutine("SUB"); }},
    {"FUNCTION", [] { PassOverRoutine("FUNCTION"); }},
    {.keyword = "END", .compile = CompileEnd},
    {.keyword = "ON", .compile = CompileOn},
    {"INTERRUPT", StmtInterrupt},
    {"IRETURN", StmtIreturn},
    {"ERROR", StmtError},
    {"PAUSE", StmtPause},
    {"TRACE", StmtTrace},
    {"OPTION", StmtOption},
    {.keyword = "REM", .compile = MakeNothing},

    // Variables and data
    {.keyword = "LET", .compile = CompileLet},
    {.keyword = "INC", .compile = CompileInc},
    {.keyword = "CAT", .compile = CompileInc},
    {"MID$", StmtMidAssign},
    {"LMID", StmtLmidAssign},
    Quick("BYTE", StmtByteAssign),
    Quick("BIT", StmtBitAssign),
    {"DIM", StmtDim},
    {.keyword = "LOCAL", .compile = CompileLocal},
    Quick("STATIC", StmtStatic),
    {"CONST", StmtConst},
    {"REDIM", StmtRedim},
    {"ERASE", StmtErase},
    {"CLEAR", StmtClear},
    {"SORT", StmtSort},
    {.keyword = "DATA", .compile = MakeNothing},
    Quick("READ", StmtRead),
    Quick("RESTORE", StmtRestore),
    Quick("FLAG", StmtFlag),
    Quick("FLAGS", StmtFlags),
    {"RANDOMIZE", StmtRandomize},
    {"TYPE", PassOverType},
    {"STRUCT", StmtStruct},
    {"LONGSTRING", StmtLongString},
    {"POKE", StmtPoke},
    {"MEMORY", StmtMemory},
    {"SETTICK", StmtSettick},
    {"DATE$", StmtDateAssign},
    {"TIME$", StmtTimeAssign},
    {"TIMER"},      // an assignment
    {"DEFINEFONT"}, // taken out of the program before it runs

    // Mathematics and the sky
    {"MATH", StmtMath},
    {"ARRAY", StmtArray},
    {"LOCATION", StmtLocation},
    {"ASTRO", StmtAstro},
    {"STAR", StmtStar},
    {"SLEW", StmtSlew},

    // The console, files and programs
    {"PRINT", StmtPrint},
    {"INPUT", StmtInput},
    {"LINE", StmtLineInputOrDraw},
    {"OPEN", StmtOpen},
    {"CLOSE", StmtClose},
    {"SEEK", StmtSeek},
    {"FLUSH", StmtFlush},
    {"FILES", StmtFiles},
    {"KILL", StmtKill},
    {"RENAME", StmtRename},
    {"COPY", StmtCopy},
    {"MKDIR", StmtMkdir},
    {"RMDIR", StmtRmdir},
    {"CHDIR", StmtChdir},
    {"DRIVE", StmtDrive},
    {"NEW", StmtNew},
    {"LIST", StmtList},
    {"SAVE", StmtSave},
    {"LOAD", StmtLoad},
    {"RUN", StmtRun},
    {"CHAIN", StmtChain},
    {"EDIT", StmtEdit},
    {"AUTOSAVE", StmtAutosave},
    {"UPDATE", StmtUpdate},
    {"CPU", StmtCpu},
    {"LDS2", StmtLds2},
    {"EXECUTE", StmtExecute},
    {"HELP", StmtHelp},
    {"FLASH", StmtFlash},
    {"RAM", StmtRam},
    {"LIBRARY", StmtLibrary},
    {"VAR", StmtVar},
    {"FM", StmtFm},
    {"CONFIGURE", StmtConfigure},
    {"XMODEM", StmtXmodem},
    {"YMODEM", StmtYmodem},
    {"ZMODEM", StmtZmodem},

    // The display
    {"CLS", StmtCls},
    {"PIXEL", StmtPixel},
    {"BOX", StmtBox},
    {"RBOX", StmtRbox},
    {"CIRCLE", StmtCircle},
    {"ARC", StmtArc},
    {"TRIANGLE", StmtTriangle},
    {"POLYGON", StmtPolygon},
    {"BEZIER", StmtBezier},
    {"FILL", StmtFill},
    {"MANDELBROT", StmtMandelbrot},
    {"TEXT", StmtText},
    {"FONT", StmtFont},
    {"COLOUR", StmtColour},
    {"COLOR", StmtColour},
    {"BLIT", StmtBlit},
    {"BACKLIGHT", StmtBacklight},
    {"FRAMEBUFFER", StmtFramebuffer},
    {"SPRITE", StmtSprite},
    {"TILEMAP", StmtTilemap},
    {"MODE", StmtMode},
    {"RESOLUTION", StmtResolution},
    {"REFRESH", StmtRefresh},
    {.keyword = "TILE", .run = StmtTile, .is_offered = [] { return !g_BoardKeywordsLoaded || g_Board.video; }},
    {.keyword = "MAP",
     .run = StmtMap,
     .is_offered = [] { return !g_BoardKeywordsLoaded || g_Board.video || g_Board.rp2350; }},
    {"TURTLE", StmtTurtle},
    {"DRAW3D", StmtDraw3d},
    {"RAY", StmtRay},
    {"FRAME", StmtFrame},
    {"GUI", StmtGui},

    // Pins
    {"SETPIN", StmtSetpin},
    Quick("PIN", StmtPinAssign),
    Quick("PORT", StmtPort),
    {"PULSE", StmtPulse},
    {"ONESHOT", StmtOneshot},
    {"PWM", StmtPwm},
    {"SYNC", StmtSync},
    {"ADC", StmtAdc},
    {"WATCHDOG", StmtWatchdog},
    {"PIO", StmtPio},

    // Buses and devices
    {"I2C", StmtI2c},
    {"I2C2", StmtI2c2},
    {"SPI", StmtSpi},
    {"SPI2", StmtSpi2},
    {"ONEWIRE", StmtOnewire},
    {"TEMPR", StmtTemprStart},
    {"HUMID", StmtHumid},
    {"RTC", StmtRtc},
    {"IR", StmtIr},
    {"KEYPAD", StmtKeypad},
    {"LCD", StmtLcd},
    {"I2CLCD", StmtI2clcd},
    {"WS2812", StmtWs2812},
    {"BITSTREAM", StmtBitstream},
    {"SERVO", StmtServo},
    {"CAMERA", StmtCamera},
    {"WII", StmtWii},
    {"GAMEPAD", StmtGamepad},
    {"MOUSE", StmtMouse},
    {"KEYBOARD", StmtKeyboard},
    {"DEVICE", StmtDevice},
    {"BITBANG", StmtDevice},
    {"STEPPER", StmtStepper},
    {"TMC22XX", StmtTmc22xx},

    // Sound and the network
    {"PLAY", StmtPlay},
    {"WEB", StmtWeb},
};

} // namespace

// This is narrower than OnlyOpensNext, which a class other than Nothing may also set, as a plain
// ELSE does.
bool DoesNothing(const Statement& statement)
{
    // Statement has virtual functions, so typeid gives the class of the object itself and not that
    // of the reference. Nothing is final, so no derived class can be missed by the exact
    // comparison.
    return typeid(statement) == typeid(Nothing);
}

// Null when the keyword is not in the table, has no handler or is not offered. The comparison is
// exact and the table is in capitals, so the keyword must be in capitals as well. The row belongs
// to the table and stays valid for the whole run of the host.
const StatementRow* FindStatement(std::string_view keyword)
{
    const StatementRow* row = std::ranges::find(kStatements, keyword, &StatementRow::keyword);
    // Without a match the search returns the end of the table, which must not be dereferenced, so
    // that test stands first.
    const bool has_handler = row != std::end(kStatements) && (row->run || row->compile);
    // The condition is asked at every lookup and not stored, because its answer can change. TILE
    // is offered until g_BoardKeywordsLoaded is set, and after that only if g_Board.video is; MAP
    // is then offered with g_Board.rp2350 too. A row without a condition is offered everywhere.
    return has_handler && (!row->is_offered || row->is_offered()) ? row : nullptr;
}

// The span points into a static vector that is not changed once built, so callers may keep it.
std::span<const std::string_view> HostCommandList()
{
    // Built at the first call and reused after that. It must therefore not depend on the board,
    // whose keywords may be loaded later, and is_offered is left out of it.
    static const std::vector<std::string_view> keywords = [] {
        std::vector<std::string_view> listed;
        for (const StatementRow& row : kStatements) {
            // ENDSELECT is left out because a program writes it as two words, and END and SELECT
            // have rows of their own. ENDIF stays in the list.
            if (row.keyword != kEndSelect)
                listed.push_back(row.keyword);
        }
        return listed;
    }();
    return keywords;
}

// True does not mean that FindStatement has a row to give: TIMER is a command here but has no
// handler, and TILE is one on every board. ENDSELECT is the reverse, found there and false here.
// The word must be in capitals.
bool IsHostCommand(std::string_view word)
{
    return std::ranges::count(HostCommandList(), word) > 0;
}

} // namespace host
