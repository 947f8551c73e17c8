// Clearing a run, or the whole program, in every part of the firmware that keeps state for it.
#include "firmware/interpreter/program/run_state.h"

#include <cstring>

#include "firmware/graphics/gui/controls.h"
#include "firmware/graphics/text/fonts.h"
#include "firmware/system/profiler/profiler.h"

#include "firmware/devices/pins/external_io.h"
#include "firmware/editions/edition.h"
#include "firmware/graphics/panels/panels.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/call_stack.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/numeric_functions.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/position_cache.h"
#include "firmware/interpreter/program/preparation.h"
#include "firmware/interpreter/variable_store.h"
#include "firmware/interpreter/variables.h"
#include "firmware/devices/keyboard/ps2_keyboard.h"
#include "firmware/storage/editor/editor_session.h"
#include "firmware/storage/file_manager/hand_over.h"
#include "firmware/network/json.h"
#include "firmware/network/network.h"
#include "firmware/devices/touch/pointer.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sound/sound.h"
#include "firmware/statements/frames/frames.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/interpreter/loop_stacks.h"
#include "firmware/statements/flow/run_control.h"
#include "firmware/statements/io/data_statements.h"
#include "firmware/statements/variables/partial_assignment.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/interpreter/program/flash_map.h"
#include "firmware/system/boot/chip.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/memory/csub_hooks.h"
#include "firmware/system/time/clock.h"

namespace fw {
namespace {

void ReleaseDevices()
{
    if constexpr (kEdition.has_network)
        CloseTcpServerConnections();
    CloseAllFiles();
    ClearExternalIO();
    ClearCSubHooks();
    clearrepeat();
    ResetPanelScroll();
    clear320();
}

// Puts the options that a program can change back to their starting values, so that one run does
// not inherit them from the last.
void ResetRunTimeOptions()
{
    OptionExplicit = false;
    OptionEscape = false;
    OptionConsole = kConsoleBoth;
    DefaultType = kTypeFloat;
    SymForgetLevelFrames();
    OptionErrorSkip = kOnErrorAbort;
    SetAngleInDegrees(false);
    optionfulltime = false;
    optionfastaudio = false;
    optionlogging = false;
    PrintScreenOn = false;
    PrintScreenPending = false;
}

// With `all` false, as CHAIN asks through ClearRuntime, the variable split is kept and InitHeap is
// told to do less than a full reset.
void WipeMemory(bool all)
{
    // Variables go while the heap that holds their data is still intact; InitHeap comes after.
    ClearVars(0, true);
    if (all)
        ResetVariableSplit();
    ForgetPreparedProgram();
    CursorOnHeapWipe();
    InitHeap(all);
    // Has to follow InitHeap, which would discard anything set up in the heap before it.
    VarChunkSeed();
    ClearGuiControlTable();
}

} // namespace

// Sound is released in every edition, the stepper parts just on the RP2350. The stepper subsystem
// is closed before its remaining records are forgotten.
void ReleaseHeapUsers()
{
    BBCSoundRelease();
    if constexpr (kEdition.is_rp2350) {
        stepper_close_subsystem();
        Tmc22xxForget();
        StepperForgetRetired();
    }
}

void ForgetHeapUsers()
{
    ForgetGraphicsMemory();
    ForgetFrames();
    if constexpr (kEdition.has_network)
        JsonArenaForget();
}

// Returns DATA reading, the control stacks and the call level to their start. It does not free the
// variables of the levels it drops; in ClearRuntime, WipeMemory follows for that.
void ClearStack()
{
    RewindData();
    ClearControlStacks();
    g_LocalIndex = 0;
    InterruptReturn = nullptr;
    CSubComplete = false;
}

// RUN and ClearProgram pass true, CHAIN false. Devices are released before WipeMemory, because
// closing them may still need heap memory. The saved error is cleared too, so a caller that wants
// to report it must copy it first.
void ClearRuntime(bool all)
{
    StopProfiling();
    RamLibRelease();
    ReleaseDevices();
    ClearStack();
    ResetRunTimeOptions();
    ClearLastError();
    WipeMemory(all);

    ForgetSavedDataPositions();
    g_flag = 0;
    // A command line meant for the next program must therefore be stored after this call, as
    // StartRequestedProgram does.
    cmdlinebuff[0] = 0;
    // These would otherwise point into program text that may be about to be replaced, so nothing
    // can be continued after a clear.
    ContinuePoint = nullptr;
    ContinueLocalIndex = 0;
    CurrentLinePtr = nullptr;
}

// Clears the run and what was kept about the program text, but leaves the stored program alone;
// NEW erases that separately with EraseStoredProgram. `full` matters only where PSRAM is present,
// which is then zeroed as well.
void ClearProgram(bool full)
{
    ForgetProgramFonts();
    ForgetProgramPositions(); // the text that they were kept for may be another program's from now on
    // Whichever image was in use, ProgMemory goes back to the one in flash before the runtime is
    // cleared.
    ProgMemory = flash_progmemory;
    ClearRuntime(true);
    // Only now: until the devices have let go, the heaps hold what they need for closing.
    if (full && PSRAMsize != 0)
        std::memset(PointerTo(kPsramBase), 0, PSRAMsize);
    // The remembered editing position belongs to the old text, so it is reset along with it.
    StartEditPoint = nullptr;
    StartEditLine = -1;
    StartEditChar = 0;
    TraceOn = false;
}

} // namespace fw
