#include "firmware/sim/runtime/firmware_state.h"

#include "firmware/interpreter/program/images.h"
#include "firmware/interpreter/program/kept_copies.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/system/console/console.h"
#include "firmware/interpreter/statement_flags.h"
#include "firmware/system/time/routine_checks.h"

#include <cstdlib>
#include <string_view>

namespace fw {
namespace {

// The firmware changes these pointers while the host's thread looks.
Text Snapshot(const Text& pointer)
{
    return __atomic_load_n(&pointer, __ATOMIC_RELAXED);
}

// Start-up calls statement handlers before any statement has given them arguments.
void GiveEmptyArguments()
{
    cmdline = sim_misc;
}

const LifecycleHook kPowerOn{Lifecycle::PowerOn, GiveEmptyArguments};

// The tests' switch of what is kept for the program's places, which the desktop program takes out of its environment.
void ReadKeptFactsSwitch()
{
    const char* value = std::getenv("QLN_NO_KEPT_FACTS");
    g_KeptFactsOff = value && std::string_view(value) == "1";
}

const LifecycleHook kKeptFacts{Lifecycle::PowerOn, ReadKeptFactsSwitch};

} // namespace

bool FirmwareIsIdle()
{
    return !Snapshot(CurrentLinePtr) && ConsoleRxBufHead == ConsoleRxBufTail;
}
bool ProgramIsRunning()
{
    return Snapshot(CurrentLinePtr) != nullptr;
}
bool StatementIsRunning()
{
    return __atomic_load_n(&ExecDepth, __ATOMIC_RELAXED) > 0;
}
void AskFirmwareToPoll()
{
    RoutineChecksDue = true;
}
void AskForStatementEnd(bool wanted)
{
    StatementChecks.flash_changed = wanted;
}

const uint8_t* StoredProgram()
{
    return Snapshot(ProgMemory);
}

} // namespace fw
