// RUN, CHAIN, EXECUTE, NEW and CLEAR.

#include "firmware/devices/touch/touch_panel.h"
#include "firmware/graphics/text/display_console.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/storage/file_manager/hand_over.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/usb/usb.h"
#include "firmware/statements/flow/run_control.h"

#include <algorithm>
#include <string_view>

#include "common/text/ascii.h"
#include "firmware/editions/edition.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/error_recovery.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/program/run_state.h"
#include "firmware/interpreter/program_text.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/interpreter/variables.h"
#include "firmware/network/network.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/sound/sound.h"
#include "firmware/statements/flow/context.h"
#include "firmware/system/console/listing.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/storage/flash/flash_writer.h"
#include "firmware/storage/programs/program_files.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/boot/stack_check.h"
#include "firmware/system/profiler/profiler.h"
#include "firmware/system/time/timers.h"
#include "firmware/video/video.h"

namespace fw {
namespace {

constexpr uint32_t kExecuteTimeoutMs = 1000;
constexpr uint64_t kPauseBeforeEraseUs = 250'000;

// [file$] [, command line$], copied out of the heap, which is about to be wiped.
struct RunRequest {
    // Byte 0 of each buffer is its length, so a zero there stands for a part that was left out or
    // given as an empty string.
    uint8_t file[kStringSize];
    uint8_t command_line[kStringSize];

    explicit RunRequest(Text text)
    {
        // The two quotes and the comma count towards the limit although neither buffer holds them:
        // a name of 10 characters with a command line of 20 is tested as 33. The length bytes are
        // added as int, so the sum cannot wrap at 256.
        constexpr int kQuotesAndComma = 3; // the limit is that of the text "file",command line
        const Arguments args(text, 2);
        StoreString(file, args.Has(0) ? args.String(0) : "");
        StoreString(command_line, args.Has(1) ? args.String(1) : "");
        if (file[0] + command_line[0] + kQuotesAndComma > kMaxStringLength)
            error("RUN command line too long");
        // Without a name the request means the program already in memory, so there is nothing to
        // check.
        if (HasFile())
            StoreString(file, CheckedFileName(File()));
    }

    bool HasFile() const { return file[0] != 0; }
    std::string_view File() const { return StringView(file); }
};

// After a failure the statement loop goes on behind the statement, unless that was in the program that has gone.
void LeaveReplacedProgram()
{
    // A statement outside the flash image, such as a typed one, keeps its place; one inside would
    // go on reading text that is no longer its own.
    if (InImage(flash_progmemory, nextstmt))
        nextstmt = kEmptyText;
}

// The program is not run from here: nextstmt is set to its start and the statement loop carries on
// there. False means that there was no first line to go to.
bool StartPreparedProgram()
{
    IgnorePIN = false;
    if (LibraryInUse()) {
        // The library runs first, through the same nextstmt. The caller's place has to be back
        // before the test for an empty program, because LeaveReplacedProgram judges by it.
        const Text resume = nextstmt;
        ExecuteProgram(LibMemory);
        nextstmt = resume;
    }
    if (*ProgMemory != kLineStart) {
        LeaveReplacedProgram();
        return false;
    }
    if constexpr (kEdition.has_network)
        cleanserver();
    RestartConfiguredMouse();
    nextstmt = ProgMemory;
    return true;
}

bool PrepareOrLeave()
{
    if (!PrepareForRun())
        LeaveReplacedProgram();
    // Callers go by the ProgramValid flag, not by what PrepareForRun returned.
    return ProgramValid;
}

bool StartRequestedProgram(const RunRequest& request)
{
    if (!PrepareOrLeave())
        return false;
    ClearSlowScreen();
    // This has to follow ClearRuntime, which empties cmdlinebuff; both callers clear first. If
    // preparation fails, the buffer stays empty.
    Mstrcpy(cmdlinebuff, request.command_line);
    return StartPreparedProgram();
}

// Upper-cases the text outside its strings, where it may hold no colon.
void NormaliseSingleStatement(char* text)
{
    // Works in place, so the text must be writable and end in a null. As an example, print "a:b"
    // becomes PRINT "a:b", while a=1:b=2 stops at its colon with the error.
    for (bool quoted = false; *text; ++text) {
        quoted ^= *text == '"';
        if (!quoted && *text == ':')
            error("Only single statements allowed");
        if (!quoted)
            *text = common::ToUpper(*text);
    }
}

// A RUN must not stay nested inside EXECUTE, so it becomes the prompt's command line.
[[noreturn]] void RunFromPrompt(const char* statement)
{
    // Zeroed at the start because the whole array is copied to tknbuf, including what lies behind
    // the tokens.
    TokenBuffer tokens{};
    TokeniseStatements(statement, tokens);
    std::ranges::copy(tokens, tknbuf);
    CloseAudio(true);
    // Control never returns to cmd_execute, so its restoring of the timer is not reached; an
    // enclosing EXECUTE would otherwise leave its limit running over the new program.
    ScrewUpTimer = 0;
    RunNewCommandLine();
}

} // namespace

uint8_t cmdlinebuff[kStringSize];

// True says that the program was prepared, even if it then proves to be empty. ClearRuntime has
// emptied the command line, so the program starts without one.
bool RestartProgram()
{
    ClearRuntime(true);
    if (!PrepareOrLeave())
        return false;
    StartPreparedProgram();
    return true;
}

void do_run(Text arguments, bool lds2)
{
    ResetPerfCounters();
    // Arguments are evaluated and copied before anything is cleared, since they may come from
    // variables that ClearRuntime wipes.
    const RunRequest request(arguments);
    if (request.HasFile()) {
        const bool loaded =
            lds2 ? FileLoadLDS2Program(request.File(), false) : FileLoadProgram(request.File(), false, false);
        // Returning here skips ClearRuntime and leaves ProgramRunStarted as it was.
        if (!loaded)
            return;
    }
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    ClearRuntime(true);
    if (StartRequestedProgram(request))
        ProgramRunStarted = true;
}

// RUN [file$] [, command line$]
void cmd_run()
{
    do_run(cmdline);
}

// LDS2 RUN file$ [, command line$]
void cmd_RunLDS2()
{
    do_run(cmdline, true);
}

// CHAIN file$ [, command line$]
void cmd_chain()
{
    const RunRequest request(cmdline);
    if (!ProgramFileOpens(request.File())) // the usual failure, found while the program can still go on
        return;

    // From here on the old program is given up. The order matters: its variables are saved, the
    // heap is emptied for loading, the runtime is cleared, and only then do the variables return.
    do_end(false);
    if constexpr (kEdition.has_on_screen_keyboard)
        OSK_OnRunStart();
    SaveContext();
    ClearVars(0, false);
    InitHeap(false);
    bool loaded = false;
    // An error that escaped from loading would skip RestoreContext, so it is caught here and
    // raised again once the variables are back.
    CatchError([&] { loaded = FileLoadProgram(request.File(), true, false); });

    // The variables come back whether or not there is a program for them.
    const int error_number = KXerrno;
    // A copy of the array, because ClearRuntime clears the last error before the message is
    // needed.
    const auto error_message = std::to_array(KXErrMsg);
    ClearRuntime(false);
    RestoreContext();
    if (!loaded) {
        KXerrno = error_number;
        error("$", error_message.data());
    }
    StartRequestedProgram(request);
}

// EXECUTE statement$
void cmd_execute()
{
    // An EXECUTE can run another EXECUTE, and each level adds a token buffer and an ExecuteProgram
    // call to the stack.
    TestStackOverflow();
    char* statement = SkipSpaces(getCstring(cmdline));
    // Tested before the check for single statements, so a RUN is not refused for a colon.
    if (checkstring(AsText(statement), "RUN"))
        RunFromPrompt(statement);
    NormaliseSingleStatement(statement);

    TokenBuffer tokens;
    // ExecuteProgram works through nextstmt, which must not be left pointing into the local token
    // buffer when this function returns.
    const Text resume = nextstmt;
    // Kept so that a nested EXECUTE hands the outer one its own timer value back, not zero.
    const uint32_t outer_timeout = ScrewUpTimer;
    TokeniseStatements(statement, tokens);
    ScrewUpTimer = kExecuteTimeoutMs;
    ExecuteProgram(tokens.data());
    ScrewUpTimer = outer_timeout;
    nextstmt = resume;
}

// NEW
void cmd_new()
{
    closeframebuffer();
    checkend(cmdline);
    ResetVideoModeAfterNew();
    ClearProgram(true);
    FlashLoad = 0;
    // A quarter of a second, given in microseconds, passes before the flash is erased.
    WaitForHardware(kPauseBeforeEraseUs);
    EraseStoredProgram();
    inpbuf[0] = 0;
    nextstmt = kEmptyText;
    ReturnToPrompt();
}

// CLEAR
void cmd_clear()
{
    checkend(cmdline);
    // Above level 0 a subroutine or function is still active, and its locals would be wiped from
    // under it.
    if (g_LocalIndex != 0)
        error("Invalid in a subroutine");
    RequireNoGlobalLent();
    ClearVars(0);
}

// Polled while a program runs: it does the background work, and returns unless an abort is
// pending. In that case it ends the program and goes to the prompt instead of back to the caller.
void CheckAbort()
{
    if constexpr (kEdition.has_network) {
        if (WIFIconnected || WebScanActive)
            ProcessWeb(1);
    }
    routinechecks();
    if (!KXAbort)
        return;

    // Lowered first, so that the same abort is not acted on again at the next poll.
    KXAbort = false;
    calibrate = false;
    WDTimer = 0;
    ShowCursor(false);
    // Set ahead of do_end, which therefore runs with it raised.
    AbortEnd = true;
    do_end(false);
    if (fm_program_launched_from_fm) {
        CurrentLinePtr = nullptr;
        cmdline = kEmptyText;
    }
    ReturnToPrompt();
}

} // namespace fw
