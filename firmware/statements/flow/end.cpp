// END, and the clean-up that follows every run however it ended.

#include <utility>

#include "firmware/devices/pins/adc_capture.h"
#include "firmware/devices/pins/analogue.h"
#include "firmware/devices/pins/external_io.h"
#include "firmware/devices/pio/pio_dma.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/calls/calls.h"
#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/tokeniser.h"
#include "firmware/devices/serial/serial_ports.h"
#include "firmware/devices/keyboard/ps2_mouse.h"
#include "firmware/storage/file_manager/hand_over.h"
#include "firmware/network/network.h"
#include "firmware/devices/steppers/steppers.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sound/sound.h"
#include "firmware/statements/flow/run_control.h"
#include "firmware/statements/math/math_random.h"
#include "firmware/interpreter/declarations.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/boot/prompt.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/console/console.h"
#include "firmware/system/interrupts/interrupts.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/profiler/profiler.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/system/time/timers.h"
#include "firmware/video/video.h"

namespace fw {
namespace {

bool in_end_hook = false; // an END inside KX.END must not run it again

void DrainConsole()
{
    while (!ConsoleOutputDrained() && !KXAbort)
        routinechecks();
}

// END [NOEND | command$]
void RunEndHook()
{
    const Arguments args(cmdline ? cmdline : kEmptyText, 1);
    if (args.Is(0, "NOEND") || std::exchange(in_end_hook, true))
        return;
    if (RunSubIfDefined("KX.END")) {
        DrainConsole();
    } else if (args.Has(0)) {
        const Value command = args.Any(0);
        SystemVariable("KX.ENDLINE$").Set(command);
    }
}

// What a program has written to its serial ports still goes out, unless the user broke it off.
void WaitForSerialPorts()
{
    constexpr int kPollUs = 500; // long enough for uSec to serve the network
    for (int fnbr = 1; fnbr <= kMaxOpenFiles; ++fnbr) {
        const int port = ComPortOf(fnbr);
        while (port != 0 && !AbortEnd && !KXAbort && SerialTxStatus(port) != 0) {
            routinechecks();
            uSec(kPollUs);
        }
    }
    AbortEnd = false;
    KXAbort = false;
}

void StopWatchdogs()
{
    WatchdogSet = false;
    WDTimer = 0;
    StopHardwareWatchdog();
    SetRestartCode(RestartCode::None);
}

void RestoreTerminal()
{
    OptionConsole = kConsoleBoth;
    SSPrintString("\33[?25h");   // cursor on
    SSPrintString("\33[97;40m"); // bright white on black
}

} // namespace

void RestartConfiguredMouse()
{
    if (Option.MOUSE_CLOCK != 0 && !MouseRunning())
        initMouse0(0);
}

void do_end(bool end_hook)
{
    ConsoleRedirect = 0;
    if (KXerrno != 0)
        stepper_abort_to_safe_state_on_error();
    AbortPioDma();
    AbortAdcDma();
    DrainConsole();
    if (end_hook)
        RunEndHook();
    in_end_hook = false;

    irq_set_enabled(DMA_IRQ_1, false);
    StopInterrupts();
    inpbuf[0] = 0;
    CloseAudio(true);
    WaitForSerialPorts();
    CloseAllFiles();
    StopWatchdogs();
    ADCDualBuffering = false;
    dmarunning = false;
    multi = false;
    ForgetPlayInterrupt();
    ForgetMathRandomSeed();
    RestoreTerminal();
    // What the program opened on the network, as at RUN and NEW: MQTT and the TCP client closed, and no TCP, UDP or
    // MQTT routine left for the next program to jump to.
    IoResetStep::Run(IoResetStage::Network);
    RestartConfiguredMouse();
}

void cmd_end()
{
    RamLibRelease();
    PrintProfileReport();

    // The file manager is to see how the program ended, not how its KX.END did.
    const bool from_file_manager = std::exchange(fm_program_launched_from_fm, false);
    do_end(true);
    ResetVideoModeAfterEnd();
    if (from_file_manager) {
        fm_program_launched_from_fm = true;
        CurrentLinePtr = nullptr;
        cmdline = kEmptyText;
    }
    ReturnToPrompt();
}

} // namespace fw
