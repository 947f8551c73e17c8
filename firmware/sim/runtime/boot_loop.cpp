/*
 * Runs the firmware in a loop of power cycles on one thread. Reboot requests are recorded in
 * flags, and the firmware thread acts on them by jumping back to the restart point in boot_loop,
 * either at a reboot check, at once through RebootNow, or by force when the request is overdue.
 * From there the power-off hooks run, a stop ends the loop, and otherwise the chip state is
 * rebuilt before the firmware's main function starts again.
 */
#include "firmware/sim/runtime/boot_loop.h"

#include <atomic>

#include "firmware/sim/chip/registers.h"
#include "firmware/sim/core_api.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/runtime/firmware_state.h"
#include "firmware/sim/runtime/hooks.h"
#include "firmware/sim/runtime/jump.h"
#include "firmware/sim/runtime/kept.h"
#include "firmware/sim/runtime/memory.h"
#include "firmware/sim/runtime/memory_map.h"

namespace fw {
namespace {

// How long the firmware has to reach a reboot check. After the first limit it is taken from its own code; it may hold
// a lock inside another library, so only a stop that has waited for the second takes it from there.
constexpr uint64_t kPatienceUs = 2'000'000;
constexpr uint64_t kFinalPatienceUs = 3'000'000;

QLN_KEPT std::atomic<bool> g_quit = false;
QLN_KEPT std::atomic<bool> g_reset_req = false;
QLN_KEPT std::atomic<bool> g_running = false;
QLN_KEPT std::atomic<RebootKind> g_watchdog_reboot = RebootKind::Plain;
QLN_KEPT std::atomic<int> g_boot_count = 0;
QLN_KEPT std::atomic<bool> g_qln_pkg_b = false;
QLN_KEPT std::atomic<bool> booted_as_package_b = false;
QLN_KEPT qln_jmp_buf g_reset_jmp;

uint64_t request_noticed_at = 0;

void hw_power_on()
{
    // The host may change its choice at any time; copying it here keeps the package fixed until
    // the next boot.
    booted_as_package_b = kEdition.is_rp2350 && g_qln_pkg_b;
    if constexpr (kEdition.is_rp2350)
        package_select() = !booted_as_package_b;
    chip_reset_reason() = kResetByPowerOn;
    qspi_chip_select().status = kGpioStatusInputHigh;
    scb_vtor() = AddressOf(g_fake_vtor_table);
    LifecycleHook::Run(Lifecycle::PowerOn);
}

// Registers are zeroed before hw_power_on gives some of them their power-on values. A reboot
// requested during these steps is absorbed by this boot. `g_running` comes last, since
// host_check_reset does not jump before it is set.
void Boot()
{
    RestoreFirmwareData();
    ZeroRegisterFiles();
    hw_power_on();
    g_reset_req = false;
    ++g_boot_count;
    g_running = true;
}

void RecordRequest(RebootKind kind)
{
    g_watchdog_reboot = kind;
    g_reset_req = true;
}

} // namespace

void boot_loop()
{
    qln_setjmp(g_reset_jmp);
    for (;;) {
        // False on the first pass, so the hooks run only after a completed boot. Clearing the flag
        // first keeps a reboot check inside a hook from jumping back here again.
        if (g_running.exchange(false))
            LifecycleHook::Run(Lifecycle::PowerOff);
        if (g_quit)
            return;
        Boot();
        qln_fw_main();
    }
}

void SetStopRequested(bool requested)
{
    g_quit = requested;
}
bool FirmwareIsRunning()
{
    return g_running;
}
bool RebootOrStopPending()
{
    return g_reset_req || g_quit;
}
bool host_watchdog_rebooted()
{
    return g_watchdog_reboot == RebootKind::Watchdog;
}

bool RebootedByFault()
{
    return g_watchdog_reboot == RebootKind::Fault;
}
bool IsRp2350B()
{
    return booted_as_package_b;
}

void RebootNow(RebootKind kind)
{
    RecordRequest(kind);
    qln_longjmp(g_reset_jmp, 1);
}

void host_request_reboot(RebootKind kind)
{
    RecordRequest(kind);
    host_check_reset();
}

void host_check_reset()
{
    // The lifecycle hooks run with the request still pending, and may wait.
    if (RebootOrStopPending() && g_running && OnFirmwareThread())
        qln_longjmp(g_reset_jmp, 1);
}

// Time counts from the first call that notices the request. At 2.5 s it jumps only if
// IsLibraryCode accepts the address; from 3 s a stop jumps from anywhere, while a reboot still
// needs that address.
void EnforceOverdueRequest(uintptr_t instruction_pointer)
{
    AskFirmwareToPoll();
    const uint64_t now = host_time_us();
    if (request_noticed_at == 0)
        request_noticed_at = now;
    const uint64_t waited = now - request_noticed_at;
    if ((waited >= kPatienceUs && IsLibraryCode(instruction_pointer)) || (waited >= kFinalPatienceUs && g_quit))
        qln_longjmp(g_reset_jmp, 1);
}

} // namespace fw

void qln_reset()
{
    fw::host_request_reboot(fw::RebootKind::Plain);
}
int qln_is_running()
{
    return fw::g_running;
}
int qln_boot_count()
{
    return fw::g_boot_count;
}

int qln_set_rp2350b(int on)
{
    fw::g_qln_pkg_b = on != 0;
    return on != 0;
}
