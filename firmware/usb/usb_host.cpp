// The USB host's place in the firmware's schedule: start-up, the millisecond tick, the background poll and the report
// of controller faults.
#include <algorithm>

#include "firmware/sim/sdk/irq.h"
#include "firmware/system/console/console.h"
#include "firmware/system/time/timers.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_controller.h"
#include "firmware/usb/usb_host_stack.h"
#include "firmware/usb/usb_input.h"
#include "firmware/usb/usb_sounds.h"

namespace fw {

// Brings the USB host up and then serves it from two places: a tick that only advances counters,
// and a poll that lets the stack run and then sees to the HID devices, the sounds, the bus faults
// and, where the edition has a USB drive, its removal. Both ways into the stack's task wait for
// UsbDevicesDue, which needs the flag that StartUsbHost sets last. The fault counters link
// USB_fault_service, which fills and watches them, with PrintFaults.
void StartHidSlots();

namespace {

constexpr int64_t kDevicesFromMs = 2000;
constexpr int kMaxFaultReports = 5;
constexpr int64_t kDriveCheckMs = 500;
constinit int64_t drive_checked_ms = 0;

// Fault kinds 1 to 7; the first four and the receive time-outs are counted by the controller driver, which the
// simulated controller never troubles.
enum FaultKind { kDataSeq = 1, kBufCtrl32, kBufCtrl16, kEpFull, kBitStuff, kCrc, kRxOverflow, kFaultKinds };
constexpr const char* kFaultNames[] = {"",          " DATA_SEQ ",  " BUFCTRL32 ", " BUFCTRL16 ",
                                       " EP_FULL ", " BIT_STUFF ", " CRC ",       " RX_OVERFLOW "};

constinit uint16_t fault_count[kFaultKinds]{};
constinit uint16_t fault_endpoint[kFaultKinds]{};
constinit uint32_t rx_timeouts = 0;
constinit int fault_total = 0;
constinit int fault_total_reported = 0;
constinit int fault_reports = 0;

void CountFault(FaultKind kind)
{
    // The test comes before the increment, so a count stops at 65535 instead of wrapping to 0 and
    // passing for a first fault again. Only the step from 0 to 1 raises fault_total, which
    // therefore counts the kinds seen, not the events.
    if (fault_count[kind] < UINT16_MAX && ++fault_count[kind] == 1)
        ++fault_total;
}

void PrintFaults()
{
    KXPrintString("\r\n[USB");
    for (int kind = 1; kind < kFaultKinds; ++kind) {
        if (!fault_count[kind])
            continue;
        // Each name brings its own spaces: three CRC errors and nothing else print as "[USB CRC
        // 3]".
        KXPrintf("%s%u", kFaultNames[kind], fault_count[kind]);
        if (kind <= kEpFull)
            KXPrintf(" @%X", fault_endpoint[kind]);
    }
    if (rx_timeouts)
        KXPrintf(" RX_TIMEOUT %u", rx_timeouts);
    KXPrintString("]\r\n");
}

} // namespace

void USB_host_controller_tuning()
{
    if constexpr (kEdition.is_rp2350)
        hw_set_bits(usb_hw().words[UsbControllerRegisters::kLineStateTuning], UsbControllerRegisters::kTuningBit);
}

// Both data lines low (SE0) for 20 ms tells every device to start afresh.
void USB_bus_reset()
{
    using R = UsbControllerRegisters;
    // The controller's interrupt stays off while the firmware drives the data lines by hand, and
    // until the devices have had 50 ms to recover. The whole reset holds the caller for about 70
    // ms.
    irq_set_enabled(USBCTRL_IRQ, false);
    Register& override_enable = usb_hw().words[R::kPhyDirectOverride];
    Register& direct = usb_hw().words[R::kPhyDirect];
    hw_set_bits(override_enable, R::kPhyOverrideBits);
    hw_set_bits(direct, R::kPhyDriveDp | R::kPhyDriveDm);
    hw_clear_bits(direct, R::kPhyDriveDpLevel | R::kPhyDriveDmLevel);
    uSec(20'000);
    hw_clear_bits(direct, R::kPhyDriveDp | R::kPhyDriveDm);
    hw_clear_bits(override_enable, R::kPhyOverrideBits);
    uSec(50'000);
    irq_set_enabled(USBCTRL_IRQ, true);
}

void USB_fault_service()
{
    Register& status = usb_hw().words[UsbControllerRegisters::kSieStatus];
    const uint32_t errors = status & UsbControllerRegisters::kSieErrors;
    if (errors) {
        const uint32_t interrupts = save_and_disable_interrupts();
        status = status & ~errors;
        if (errors & UsbControllerRegisters::kSieCrcError)
            CountFault(kCrc);
        if (errors & UsbControllerRegisters::kSieBitStuffError)
            CountFault(kBitStuff);
        if (errors & UsbControllerRegisters::kSieRxOverflow)
            CountFault(kRxOverflow);
        restore_interrupts(interrupts);
    }
    // A report appears only when a new kind of fault turns up. The first CRC error makes the total
    // 1 and prints; further CRC errors are only counted; a first bit-stuffing error makes it 2 and
    // prints both counts.
    if (fault_total != fault_total_reported && fault_reports < kMaxFaultReports) {
        fault_total_reported = fault_total;
        ++fault_reports;
        PrintFaults();
    }
}

void StartUsbHost()
{
    // The slots are ready before the stack starts, and USBenabled comes last because it opens the
    // poll.
    StartHidSlots();
    tusb_rhport_init(0, nullptr);
    USB_host_controller_tuning();
    USB_bus_reset();
    USBenabled = true;
}

void TickUsbHost()
{
    CountKeyTimer();
    CountHidPolls();
}

namespace {

bool UsbDevicesDue()
{
    return USBenabled && mSecTimer > kDevicesFromMs;
}

} // namespace

void RunUsbHostStack()
{
    // The zero time-out keeps the stack from waiting for an event. Keys, sounds, faults and the
    // drive check are left to PollUsbHost.
    if (UsbDevicesDue())
        tuh_task_ext(0, false);
}

void PollUsbHost()
{
    if (!UsbDevicesDue())
        return;
    tuh_task_ext(0, false);
    hid_app_task();
    USB_sound_service();
    USB_fault_service();
    if constexpr (kEdition.has_usb_drive) {
        if (mSecTimer - drive_checked_ms >= kDriveCheckMs) {
            // The next interval counts from this check, so a late poll makes one check and not
            // several: after 2500, a poll at 3700 checks once and the next is due at 4200.
            drive_checked_ms = mSecTimer;
            CheckUsbDrive();
        }
    }
}

} // namespace fw
