// The simulated USB host controller. There is no bus: the host program's keys, pointer and pads arrive through three
// exports, which only store, and `tuh_task_ext` turns them into the reports of four fixed devices:
//
//     address 1  keyboard   always, 8-byte boot reports from a ring of complete presses
//     address 2  mouse      while the host says so, 4-byte boot reports
//     addresses 3 and 4     pads while the host says so, 64-byte reports laid out as a DualShock 4's
//
// The exports run on the host's thread; everything else on the firmware thread. All of it lives in the firmware's
// data, so every reboot forgets it together with the firmware's device slots.
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>

#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/sim/runtime/console_rings.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/options/option_store.h"
#include "firmware/usb/key_layouts.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_host_stack.h"
#include "firmware/usb/usb_input.h"

namespace fw {

namespace {

constexpr uint8_t kKeyboard = 1, kMouse = 2, kFirstPad = 3, kLastPad = 4;
constexpr int kAddresses = 5;
constexpr int kPadReportSize = 64;
constexpr uint64_t kPadResendUs = 8000;

// One producer (the host) and one consumer (the firmware). A press travels with its release, so the ring holds whole
// presses and never a press whose release was dropped.
constexpr int kKeyRing = 512;
using KeyReport = std::array<uint8_t, 8>;
constinit std::array<KeyReport, kKeyRing> s_kq{};
constinit std::atomic<int> s_kq_head = 0; // next write
constinit std::atomic<int> s_kq_tail = 0; // next read

constinit bool s_mounted = false;
constinit std::array<std::atomic<bool>, kAddresses> s_dev_want_on{};
constinit std::array<bool, kAddresses> s_dev_on{};
constinit std::array<bool, kAddresses> s_want{};
constinit bool s_want_report = false;

// What the host writes in several words is read under a sequence count: odd while a write is under way.
class Sequence {
public:
    void BeginWrite() { count_.fetch_add(1, std::memory_order_acq_rel); }
    void EndWrite() { count_.fetch_add(1, std::memory_order_release); }

    template <typename Read>
    void ReadWhole(Read read) const
    {
        for (;;) {
            const unsigned before = count_.load(std::memory_order_acquire);
            if (before & 1)
                continue;
            read();
            std::atomic_thread_fence(std::memory_order_acquire);
            if (count_.load(std::memory_order_relaxed) == before)
                return;
        }
    }

private:
    std::atomic<unsigned> count_ = 0;
};

struct MouseTarget {
    int x, y, buttons, wheel;
};
constinit Sequence s_mouse_sequence;
constinit MouseTarget s_mouse{};
constinit std::atomic<bool> s_m_new = false; // the target moved and the firmware's pointer is not there yet
constinit int s_m_btn_sent = 0;
constinit int s_m_wheel_sent = 0;

using PadReport = std::array<uint8_t, kPadReportSize>;
constinit Sequence s_pad_sequence;
constinit std::array<PadReport, kAddresses> s_pad_rep{};
constinit std::array<std::atomic<bool>, kAddresses> s_pad_new{};
constinit std::array<uint64_t, kAddresses> s_pad_at{};

bool KeyRingHasRoomFor(int reports)
{
    const int used =
        (s_kq_head.load(std::memory_order_relaxed) - s_kq_tail.load(std::memory_order_acquire) + kKeyRing) % kKeyRing;
    return kKeyRing - 1 - used >= reports;
}

void kq_put(uint8_t modifier, uint8_t usage)
{
    const int head = s_kq_head.load(std::memory_order_relaxed);
    s_kq[head] = {modifier, 0, usage, 0, 0, 0, 0, 0};
    s_kq_head.store((head + 1) % kKeyRing, std::memory_order_release);
}

// Direction buttons (down 1, right 2, up 4, left 8) to the hat: 0 north, clockwise to 7, 8 released.
constexpr uint8_t kHat[16] = {8, 4, 2, 3, 0, 8, 1, 2, 6, 5, 8, 4, 7, 6, 0, 8};


PadReport BuildPadReport(int lx, int ly, int rx, int ry, int l2, int r2, int buttons)
{
    const auto bit = [buttons](int b, int shift) { return uint8_t((buttons >> b & 1) << shift); };
    PadReport report{};
    report[0] = 1;
    report[1] = uint8_t(lx);
    report[2] = uint8_t(ly);
    report[3] = uint8_t(rx);
    report[4] = uint8_t(ry);
    const int directions =
        (buttons >> kDown & 1) | (buttons >> kRight & 1) << 1 | (buttons >> kUp & 1) << 2 | (buttons >> kLeft & 1) << 3;
    report[5] = uint8_t(kHat[directions] | bit(kY, 4) | bit(kB, 5) | bit(kA, 6) | bit(kX, 7));
    report[6] = uint8_t(bit(kL, 0) | bit(kR, 1) | bit(kL2, 2) | bit(kR2, 3) | bit(kSelect, 4) | bit(kStart, 5));
    report[7] = uint8_t(bit(kHome, 0) | bit(kTouch, 1));
    report[8] = uint8_t(l2);
    report[9] = uint8_t(r2);
    return report;
}

// --- One simulation step

bool AnnouncePlugChange()
{
    for (uint8_t address = kMouse; address <= kLastPad; ++address) {
        const bool want = s_dev_want_on[address].load(std::memory_order_acquire);
        if (want == s_dev_on[address])
            continue;
        s_dev_on[address] = want;
        if (!want) {
            tuh_hid_umount_cb(address, 0);
            tuh_umount_cb(address);
            return true;
        }
        if (address == kMouse) {
            s_m_btn_sent = -1;
            s_m_new = true;
            s_mouse_sequence.ReadWhole([] { s_m_wheel_sent = s_mouse.wheel; });
        } else {
            s_pad_new[address] = true;
        }
        tuh_mount_cb(address);
        tuh_hid_mount_cb(address, 0, nullptr, 0);
        return true;
    }
    return false;
}

bool DeliverKey()
{
    if (!s_want_report)
        return false;
    const int tail = s_kq_tail.load(std::memory_order_relaxed);
    if (tail == s_kq_head.load(std::memory_order_acquire))
        return false;
    s_want_report = false;
    const KeyReport report = s_kq[tail];
    s_kq_tail.store((tail + 1) % kKeyRing, std::memory_order_release);
    tuh_hid_report_received_cb(kKeyboard, 0, report.data(), report.size());
    return true;
}

// The report aims at twice the distance times the sensitivity: the firmware halves each movement and divides by the
// sensitivity, so its pointer converges on the host's within a few reports.
void DeliverMouse()
{
    if (!s_dev_on[kMouse] || !s_want[kMouse])
        return;
    MouseTarget target;
    s_mouse_sequence.ReadWhole([&] { target = s_mouse; });
    if (target.x < 0)
        return;
    const double s = Option.mousespeed == 0 ? 1.0 : Option.mousespeed;
    int dx = 0, dy = 0;
    if (s_m_new) {
        const ControllerRecord& pointer = nunstruct[kMouse];
        dx = std::clamp(static_cast<int>(std::trunc(2 * (target.x - pointer.x) * s)), -126, 126);
        dy = std::clamp(static_cast<int>(std::trunc(2 * (target.y - pointer.y) * s)), -126, 126);
        const auto near = [s](int d) { return std::abs(std::trunc(d / s)) <= 1; };
        if (near(dx) && near(dy)) {
            s_m_new = false;
            dx = dy = 0;
        }
    }
    const int dw = std::clamp(target.wheel - s_m_wheel_sent, -127, 127);
    const int buttons = target.buttons & 7;
    if (dx == 0 && dy == 0 && dw == 0 && buttons == s_m_btn_sent)
        return;
    const uint8_t report[4] = {uint8_t(buttons), uint8_t(int8_t(dx)), uint8_t(int8_t(dy)), uint8_t(int8_t(dw))};
    s_m_wheel_sent += dw;
    s_want[kMouse] = false;
    s_m_btn_sent = buttons;
    tuh_hid_report_received_cb(kMouse, 0, report, sizeof report);
}

void DeliverPads()
{
    const uint64_t now = time_us_64();
    for (uint8_t address = kFirstPad; address <= kLastPad; ++address) {
        if (!s_dev_on[address] || !s_want[address])
            continue;
        if (!s_pad_new[address] && now - s_pad_at[address] < kPadResendUs)
            continue;
        s_pad_at[address] = now;
        s_want[address] = false;
        s_pad_new[address] = false;
        PadReport report;
        s_pad_sequence.ReadWhole([&] { report = s_pad_rep[address]; });
        tuh_hid_report_received_cb(address, 0, report.data(), report.size());
    }
}

} // namespace

// --- The stack's calls

bool tusb_rhport_init(uint8_t, const void*)
{
    return true;
}

void hcd_int_handler(uint8_t, bool) {}

void tuh_task_ext(uint32_t, bool)
{
    qln_rx_polled();
    if (!s_mounted) {
        s_mounted = true;
        s_dev_on[kKeyboard] = true;
        tuh_mount_cb(kKeyboard);
        tuh_hid_mount_cb(kKeyboard, 0, nullptr, 0);
        return;
    }
    if (AnnouncePlugChange() || DeliverKey())
        return;
    DeliverMouse();
    DeliverPads();
}

bool tuh_vid_pid_get(uint8_t address, uint16_t* vid, uint16_t* pid)
{
    const bool sony = address >= kFirstPad;
    *vid = sony ? 0x054C : 0x1209;
    *pid = sony ? 0x09CC : (address == kMouse ? 2 : 1);
    return true;
}

uint8_t tuh_hid_interface_protocol(uint8_t address, uint8_t)
{
    return address == kKeyboard ? kHidProtocolKeyboard : address == kMouse ? kHidProtocolMouse : kHidProtocolNone;
}

bool tuh_hid_receive_report(uint8_t address, uint8_t)
{
    if (address < kAddresses)
        s_want[address] = true;
    if (address == kKeyboard)
        s_want_report = true;
    return true;
}

bool tuh_hid_set_report(uint8_t address, uint8_t instance, uint8_t report_id, uint8_t report_type, void*,
                        uint16_t length)
{
    tuh_hid_set_report_complete_cb(address, instance, report_id, report_type, length);
    return true;
}

bool tuh_hid_get_report(uint8_t, uint8_t, uint8_t, uint8_t, void*, uint16_t)
{
    return false;
}

bool tuh_hid_send_ready(uint8_t, uint8_t)
{
    return true;
}

bool tuh_hid_send_report(uint8_t, uint8_t, uint8_t, const void*, uint16_t)
{
    return true;
}

bool tuh_hid_set_protocol(uint8_t, uint8_t, uint8_t)
{
    return true;
}

uint8_t tuh_hid_get_protocol(uint8_t, uint8_t)
{
    return kHidBootProtocol;
}

// No serial adapter and no drive is ever attached.
bool tuh_cdc_mounted(uint8_t)
{
    return false;
}
uint32_t tuh_cdc_read(uint8_t, void*, uint32_t)
{
    return 0;
}
bool tuh_cdc_read_clear(uint8_t)
{
    return false;
}
bool tuh_cdc_rx_enable(uint8_t, bool)
{
    return false;
}
bool tuh_cdc_set_baudrate(uint8_t, uint32_t, TransferCallback, uintptr_t)
{
    return false;
}
bool tuh_cdc_set_control_line_state(uint8_t, uint16_t, TransferCallback, uintptr_t)
{
    return false;
}
bool tuh_cdc_set_line_coding(uint8_t, const CdcLineCoding*, TransferCallback, uintptr_t)
{
    return false;
}
uint32_t tuh_cdc_write(uint8_t, const void*, uint32_t size)
{
    return size;
}
uint32_t tuh_cdc_write_available(uint8_t)
{
    return 0;
}
uint32_t tuh_cdc_write_flush(uint8_t)
{
    return 0;
}
bool tuh_msc_mounted(uint8_t)
{
    return false;
}
bool tuh_msc_ready(uint8_t)
{
    return false;
}
bool tuh_msc_test_unit_ready(uint8_t, uint8_t, MscCallback, uintptr_t)
{
    return false;
}
uint32_t tuh_msc_get_block_count(uint8_t, uint8_t)
{
    return 0;
}
uint32_t tuh_msc_get_block_size(uint8_t, uint8_t)
{
    return 0;
}
bool tuh_msc_read10(uint8_t, uint8_t, void*, uint32_t, uint16_t, MscCallback, uintptr_t)
{
    return false;
}
bool tuh_msc_write10(uint8_t, uint8_t, const void*, uint32_t, uint16_t, MscCallback, uintptr_t)
{
    return false;
}

void tuh_mount_cb(uint8_t) {}
void tuh_umount_cb(uint8_t) {}

// --- The exports, on the host's thread

int SimulatedUsbKey(int ch)
{
    const usb::TypedKey key = usb::KeyForCharacter(CurrentKeyLayout(), ch);
    if (!key.usage || !KeyRingHasRoomFor(2))
        return 0;
    kq_put(key.modifiers, key.usage);
    kq_put(0, 0);
    return 1;
}

void SimulatedUsbMouse(int kind, int x, int y, int buttons, int wheel)
{
    s_dev_want_on[kMouse].store(kind != 0, std::memory_order_release);
    s_mouse_sequence.BeginWrite();
    if (x != s_mouse.x || y != s_mouse.y)
        s_m_new = true;
    s_mouse = {x, y, buttons & 7, wheel};
    s_mouse_sequence.EndWrite();
}

void SimulatedUsbPad(int ch, int kind, int lx, int ly, int rx, int ry, int l2, int r2, int buttons)
{
    if (ch < kFirstPad || ch > kLastPad)
        return;
    s_dev_want_on[ch].store(kind != 0, std::memory_order_release);
    const PadReport report = BuildPadReport(lx, ly, rx, ry, l2, r2, buttons);
    if (report == s_pad_rep[ch])
        return;
    s_pad_sequence.BeginWrite();
    s_pad_rep[ch] = report;
    s_pad_sequence.EndWrite();
    s_pad_new[ch] = true;
}

} // namespace fw
