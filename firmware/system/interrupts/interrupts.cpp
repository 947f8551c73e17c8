/*
 * Runs BASIC interrupt routines between two statements of the program. IntSignal counts events;
 * DispatchInterrupt spends one count per scan, asks the source table for the first due routine and
 * enters it by redirecting nextstmt. InterruptReturn holds the place to resume and also keeps
 * routines from nesting, because nothing is scanned until cmd_ireturn clears it. Leaving a routine
 * undoes what entering it did to the local variable level, the current line and the error state,
 * and signals once more so that the remaining sources get their turn.
 */
#include "firmware/graphics/gui/touch_processing.h"
#include "firmware/system/interrupts/interrupts.h"

#include "firmware/devices/pins/external_io.h"
#include "firmware/graphics/pictures/screen_shot.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/keywords.h"
#include "firmware/interpreter/program/line_index.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/variables.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/pin_interrupts.h"
#include "firmware/system/interrupts/settick.h"
#include "firmware/system/interrupts/sources.h"
#include "firmware/system/profiler/profiler.h"
#include "firmware/system/time/pause.h"

#include <algorithm>
#include <cstring>

namespace fw {

constinit volatile StatementFlags StatementChecks = {};
constinit Text InterruptReturn = nullptr;
constinit InterruptRoutine OnKeyGOSUB = nullptr;
constinit InterruptRoutine KeyInterrupt = nullptr;
constinit volatile int keyselect = 0;
constinit volatile bool Keycomplete = false;
constinit InterruptRoutine OnPS2GOSUB = nullptr;
constinit volatile bool PS2int = false;
constinit volatile uint32_t PS2code = 0;
constinit InterruptRoutine CSubInterrupt = nullptr;
constinit volatile bool CSubComplete = false;

namespace {

// The program that a SUB returns into when it was entered as an interrupt routine.
constexpr std::array<uint8_t, 6> rti = [] {
    std::array<uint8_t, 6> statement{};
    PutCommandToken(statement.data(), cmdIRET);
    return statement;
}();

// A routine starts without an error and without ON ERROR, and the interrupted program gets its own back.
class SavedErrorState {
public:
    void SaveAndClear()
    {
        skip_ = OptionErrorSkip;
        skip_depth_ = ErrorSkipDepth;
        number_ = KXerrno;
        line_ = KXerrline;
        std::memcpy(message_, KXErrMsg, sizeof message_);
        OptionErrorSkip = kOnErrorAbort;
        ClearLastError();
    }

    void Restore() const
    {
        // The statement loop is about to count IRETURN itself as a skipped statement.
        const bool counting = skip_ > 0 && skip_ < kOnErrorSkipLimit && skip_depth_ >= ExecDepth;
        // Adds one only while a count is running: with 3 statements left to skip it restores 4,
        // and the count for IRETURN brings that back to 3.
        OptionErrorSkip = skip_ + counting;
        ErrorSkipDepth = skip_depth_;
        KXerrno = number_;
        KXerrline = line_;
        std::memcpy(KXErrMsg, message_, sizeof message_);
    }

private:
    int skip_ = 0;
    int skip_depth_ = 0;
    int number_ = 0;
    int line_ = 0;
    char message_[kErrorMessageSize] = {};
};
// One copy is enough, since no routine is entered while another one runs.
constinit SavedErrorState saved_error_state;

// So that an error in the rest of the interrupted line names that line, not the routine's last.
constinit Text interrupted_line = nullptr;

void ChangeSignals(int change)
{
    // The tick signals too, so the read, the change and the write must not be interrupted, or a
    // signal could be lost.
    host_irq_disable();
    IntReady.signals = std::clamp(IntReady.signals + change, 0, 0xFFFF);
    host_irq_enable();
}

bool ScanIsDue()
{
    // Without a signal, only a polled source or a latched edge on an armed pin is worth a scan. A
    // pending signal is used up by the scan whether or not a routine is found.
    if (IntReady.signals == 0)
        return IntReady.polled_source || (IntReady.pin_armed && PinEdgeLatched());
    ChangeSignals(-1);
    return true;
}

void EnterRoutine(Text routine)
{
    const bool is_sub = commandtbl_at(routine) == cmdSUB;
    // Checked before anything is changed, so that the error finds the interrupted program's state
    // as it was.
    if (is_sub && gosubindex >= kMaxCallDepth)
        error("Too many SUBs for interrupt");

    // The routine's local variables belong to this new level, which cmd_ireturn clears and drops.
    ++g_LocalIndex;
    saved_error_state.SaveAndClear();
    InterruptReturn = nextstmt;
    interrupted_line = CurrentLinePtr;
    // A SUB gets a call frame that returns into rti, so its end leads to IRETURN, and it starts
    // behind its own SUB statement. A label or line number is simply jumped to.
    if (is_sub) {
        PushCallFrame(rti.data(), routine);
        CountInterruptCall(routine);
        routine = StatementEnd(routine);
    }
    nextstmt = routine;
}

const IoResetStep kReset{IoResetStage::Interrupts, ClearInterrupts};

} // namespace

InterruptRoutine GetIntAddress(Text text)
{
    text = SkipSpaces(text);
    // SUBs are searched first; a name that matches none of them goes on to the search for a jump
    // target.
    if (StartsName(*text)) {
        if (const int index = FindSubFun(text, false); index >= 0)
            return subfun[index];
    }
    return FindJumpTarget(text);
}

void IntSignal()
{
    ChangeSignals(+1);
}

void StartPollingInterrupts()
{
    IntReady.polled_source = true;
}

bool DispatchInterrupt()
{
    if (IntReady.gui_controls)
        ServiceGuiControls();
    if (PrintScreenPending)
        PrintScreenNow();
    // ScanIsDue has to come last because it uses up a signal: asked while a routine runs, it would
    // lose events that arrive in the meantime.
    if (InterruptReturn || !CurrentLinePtr || !ScanIsDue())
        return false;

    if (const InterruptRoutine routine = FirstDueRoutine()) {
        EnterRoutine(routine);
        return true;
    }
    // Reached only when no source was due, so an event still waiting is served before polling is
    // given up.
    if (IntReady.polled_source && !AnySourceIsPolled())
        IntReady.polled_source = false;
    return false;
}

void StopInterrupts()
{
    ClearSetTicks();
    KeyInterrupt = nullptr;
    Keycomplete = false;
    IntReady.signals = 0;
    InterruptReturn = nullptr;
    ForgetInterruptedPause();
}

void ClearInterrupts()
{
    StopInterrupts();
    OnKeyGOSUB = nullptr;
    keyselect = 0;
    OnPS2GOSUB = nullptr;
    PS2int = false;
    PS2code = 0;
    CSubInterrupt = nullptr;
    CSubComplete = false;
}

// IRETURN
void cmd_ireturn()
{
    if (!InterruptReturn)
        error("Not in interrupt");
    checkend(cmdline);
    nextstmt = InterruptReturn;
    CurrentLinePtr = interrupted_line;
    InterruptReturn = nullptr;
    IntSignal(); // other sources may have been due at the same time
    // ClearVars gets the routine's own level, and the index drops to the interrupted program's
    // level afterwards.
    if (g_LocalIndex > 0)
        ClearVars(g_LocalIndex--);
    g_TempMemoryIsChanged = true;
    DrawDelayedGuiPopups();
    saved_error_state.Restore();
}

// INTERRUPT [routine | 0]
void cmd_csubinterrupt()
{
    const Arguments args(cmdline, 1);
    if (args.size() == 0) {
        // No signal is needed, because attaching a routine has already switched polling on.
        CSubComplete = true;
        return;
    }
    CSubInterrupt = args.Is(0, "0") ? nullptr : GetIntAddress(args[0]);
    // The flag may still be set from an INTERRUPT given while no routine was attached, and would
    // start the new routine at once.
    CSubComplete = false;
    if (CSubInterrupt)
        StartPollingInterrupts();
}

} // namespace fw
