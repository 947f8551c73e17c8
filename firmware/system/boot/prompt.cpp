#include "firmware/system/boot/prompt.h"

#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/string_functions.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"
#include "firmware/network/network.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/storage/file_manager/hand_over.h"
#include "firmware/system/statement_calls.h"
#include "firmware/usb/usb.h"
#include "firmware/sim/runtime/jump.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/boot/prompt_shortcuts.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/boot/stack_check.h"
#include "firmware/system/console/console.h"
#include "firmware/system/console/console_screen.h"
#include "firmware/system/console/line_editor.h"
#include "firmware/system/console/serial_console.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/time/timers.h"

#include <cstring>

namespace fw {

constinit bool IgnorePIN = false;
constinit bool ProgramRunStarted = false;
constinit Text ContinuePoint = nullptr;
constinit int ContinueLocalIndex = 0;

namespace {

// A PIN that no input matches.
constexpr int kLockedConsolePin = 52708634;
constexpr int kPinGuessDelayMs = 3000;

constexpr int cmdRUN = GetCommandValue("Run");
constexpr int cmdEDIT = GetCommandValue("Edit");
constexpr int cmdAUTOSAVE = GetCommandValue("Autosave");
constexpr int cmdFM = FindKeyword(commandtbl.data(), "FM"); // not in every edition

constinit qln_jmp_buf mark = {};
constinit qln_jmp_buf jmprun = {};

// Set while SUB KX.PROMPT runs, so it is still set if that fails.
constinit bool ErrorInPrompt = false;

// KX.WATCHDOG is cleared whenever a command line ends, and given back to the next.
constinit bool started_by_watchdog = false;

bool FileManagerIsWaiting()
{
    return cmdFM != kNoCommand && (fm_program_launched_from_fm || fm_relaunch_status_valid);
}

// Runs `tknbuf`.
[[noreturn]] void RunCommandLine()
{
    WatchdogSet = started_by_watchdog;
    const int command = commandtbl_at(SkipSpaces(tknbuf));
    // Read again after a jump back to jmprun (a RUN from inside a command line), so it must live in memory.
    const volatile bool may_run_program = command == cmdRUN || command == cmdEDIT || command == cmdAUTOSAVE;
    ProgramRunStarted = false;
    if (qln_setjmp(jmprun)) {
        AbandonStatements();
        PrepareProgram(false);
        CurrentLinePtr = nullptr;
    }
    ExecuteProgram(tknbuf);

    if (may_run_program && !FileManagerIsWaiting()) {
        cmdline = ProgramRunStarted ? kEmptyText : nullptr;
        do_end(ProgramRunStarted);
    }
    ReturnToPrompt();
}

[[noreturn]] void RunInputLine()
{
    multi = false;
    tokenise(true);
    RunCommandLine();
}

[[noreturn]] void RunCommand(int command)
{
    std::memset(tknbuf, 0, sizeof tknbuf);
    PutCommandToken(tknbuf, command);
    CurrentLinePtr = nullptr;
    RunCommandLine();
}

// --- Once after each start

void RunStartupSub()
{
    if (PrepareForRun())
        RunSubIfDefined("KX.STARTUP");
}

// The break key, pressed while the board started, keeps the program from starting. A program that restarts the board
// at once reads no key in between, and the board would otherwise never show its prompt again.
bool BrokenWhileStarting()
{
    PollUsbConsole();
    if (!KXAbort)
        return false;
    KXAbort = false;
    return true;
}

void StartAutorunProgram()
{
    if (!Option.Autorun || !ProgramValid || BrokenWhileStarting())
        return;
    const Text program = ProgMemory;
    ClearRuntime(true);
    ProgMemory = program;
    if (PrepareForRun() && *ProgMemory == kLineStart)
        RunCommand(cmdRUN);
    Option.Autorun = 0;
    SaveOptions();
}

// --- After each command line

// A command typed in between, to look at a variable say, leaves the stopped program where it was.
void NoteContinuePoint()
{
    if (!InProgramMemory(nextstmt) && !InLibrary(nextstmt))
        return;
    ContinuePoint = nextstmt;
    ContinueLocalIndex = g_LocalIndex;
}

void CleanUpAfterCommandLine()
{
    ForgetRunningCopies();
    NoteContinuePoint();
    FlashLoad = 0;
    ProgMemory = flash_progmemory;
    ConsoleRedirect = 0;
    ForgetNetworkReads();
    AbandonStatements();
    OptionErrorSkip = kOnErrorAbort;
    ScrewUpTimer = 0;
    WatchdogSet = false;
    DefinedSubFunMem = false;
    tknbuf[0] = 0;
    clearrepeat();
}

// The command that END left in KX.ENDLINE$. It is taken out first, so it runs once.
void RunEndLine()
{
    const int index = FindSlotByName("KX.ENDLINE");
    if (index < 0)
        return;
    VarSlot& variable = *g_slotrec[index];
    auto* text = static_cast<uint8_t*>(variable.Data());
    if (variable.ValueType() != kTypeString || variable.IsArray() || text[0] == 0)
        return;
    std::memcpy(inpbuf, text + 1, text[0]);
    inpbuf[text[0]] = 0;
    text[0] = 0;
    CurrentLinePtr = nullptr;
    RunInputLine();
}

// --- The prompt

void AskForPin()
{
    EchoOption = false;
    while (Option.PIN != 0 && !IgnorePIN) {
        const bool locked = Option.PIN == kLockedConsolePin;
        KXPrintString(locked ? "Console locked, press enter to restart: " : "Enter PIN or 0 to restart: ");
        char answer[kStringSize];
        KXgetline(0, answer);
        KXPrintString("\r\n");
        if (locked)
            SoftReset();
        if (!*answer)
            continue;
        sleep_ms(kPinGuessDelayMs);
        const int64_t pin = LeadingInteger(answer);
        if (pin == 0)
            SoftReset();
        IgnorePIN = pin == Option.PIN;
    }
    EchoOption = true;
}

void ResetForPrompt()
{
    PrepareDisplayForPrompt();
    BreakKey = kKeyBreak;
    KXAbort = false;
    EchoOption = true;
    g_LocalIndex = 0;
    ClearTempMemory();
    CurrentLinePtr = nullptr;
    if (KXCharPos > 1)
        KXPrintString("\r\n");
    ReportStackNearMiss();
    AskForPin();
    if (CurrentRestartCode() != RestartCode::HardwareWatchdog)
        SetRestartCode(RestartCode::None);
    PrintScreenOn = false;
    PrintScreenPending = false;
    PrepareProgram(false);
}

void ReadCommandLine()
{
    do {
        ResetForPrompt();
        const int prompt_width = PrintPrompt();
        if constexpr (kEdition.has_on_screen_keyboard)
            OSK_OnPromptIdle();
        std::memset(inpbuf, 0, sizeof inpbuf);
        EditInputLine(inpbuf, prompt_width);
    } while (!*inpbuf);
    ExpandPromptShortcut(inpbuf);
}

} // namespace

void ReturnToPrompt()
{
    qln_longjmp(mark, 1);
}

void RunNewCommandLine()
{
    qln_longjmp(jmprun, 1);
}

void RunCatchingErrors(void (*step)())
{
    if (qln_setjmp(mark) == 0)
        step();
}

int PrintPrompt()
{
    const bool try_sub = ProgramValid && !ErrorInPrompt;
    ErrorInPrompt = true;
    if (!try_sub || !RunSubIfDefined("KX.PROMPT"))
        KXPrintString("> ");
    ErrorInPrompt = false;
    CurrentLinePtr = nullptr;
    return KXCharPos - 1;
}

void RunPromptLoop()
{
    started_by_watchdog = WatchdogSet;
    if (qln_setjmp(mark) == 0) {
        RunStartupSub();
        StartAutorunProgram();
    } else {
        CleanUpAfterCommandLine();
        RunEndLine();
    }
    if (FileManagerIsWaiting()) {
        fm_program_launched_from_fm = false;
        RunCommand(cmdFM);
    }
    ReadCommandLine();
    RunInputLine();
}

} // namespace fw
