// The library from loading to unloading: qln_init, qln_start and qln_stop. All on the host's thread.
#include <cstdlib>

#include "firmware/editions/edition.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/boot_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/fault.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory_map.h"
#include "firmware/sim/runtime/stacks.h"
#include "firmware/sim/runtime/tick.h"
#include "firmware/sim/sdk/flash.h"
#include "platform/faults.h"
#include "platform/preemption.h"

namespace fw {
namespace {

constexpr const char* kDefaultFlashPath = "quillon_flash.bin";
constexpr const char* kFirmwareThreadName = "quillon-core";

QLN_KEPT bool initialised = false;
QLN_KEPT bool started = false;
QLN_KEPT const char* g_last_error = "";

constexpr const char* fw_build_info()
{
    return kEdition.build_text;
}

int Fail(int code, const char* text)
{
    g_last_error = text;
    return code;
}

// Leaves the process as the library found it, so that another edition can take its place.
void ReleaseProcess()
{
    qln_stop();
    platform::RemoveFaultHandler();
    UnmapChipMemory();
    // A leak checker at exit reads all of the library's data, the guards included.
    UnguardStacks();
}

void ClaimProcess()
{
    GuardStacks();
    if (!std::getenv("QLN_NO_VEH"))
        platform::InstallFaultHandler(veh);
    // In a library, this also runs at unloading: before the destructors of whatever the firmware might still use.
    std::atexit(ReleaseProcess);
}

} // namespace
} // namespace fw

using namespace fw;

int qln_init(const char* flash_path)
{
    if (started)
        return Fail(QLN_INIT_STILL_RUNNING, "qln_init while the core is running: call qln_stop first");
    RestartTimeBase();
    if (!LibraryLiesBelow4Gb())
        return Fail(QLN_INIT_BAD_ADDRESS,
                    "The library was loaded above 4 GB: firmware addresses would not fit in 32 bits");
    if (!find_sections())
        return Fail(QLN_INIT_NO_SECTIONS, "firmware sections not found");
    if (!MapChipMemory())
        return Fail(QLN_INIT_BAD_ADDRESS, "The addresses of the simulated chip's memory are already in use");

    LoadFlashImage(flash_path && *flash_path ? flash_path : kDefaultFlashPath);
    if (!initialised)
        ClaimProcess();
    initialised = true;
    return QLN_INIT_OK;
}

int qln_start()
{
    if (started)
        return 1;
    SetStopRequested(false);
    started = initialised && platform::StartPreemptedThread({.name = kFirmwareThreadName,
                                                             .body = boot_loop,
                                                             .handler = OnTickInterruption,
                                                             .period_us = kTickPeriodUs,
                                                             .stack = FirmwareStack(),
                                                             .handler_stack = InterruptStack()});
    return started ? 0 : -1;
}

void qln_stop()
{
    if (!started)
        return;
    SetStopRequested(true);
    platform::JoinPreemptedThread();
    started = false;
    LifecycleHook::Run(Lifecycle::Stopped);
}

const char* qln_last_error()
{
    return g_last_error;
}
const char* qln_build_info()
{
    return fw_build_info();
}
