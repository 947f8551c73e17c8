// USB digitisers: the mount, the reassembly and decoding of their reports into contacts, the touch pointer that the
// contacts publish, and the feature reports that switch a multi-touch screen into its multi-touch mode.
#include "firmware/usb/usb_touch.h"

#include <algorithm>
#include <cstdlib>

#include "firmware/devices/touch/gestures.h"
#include "firmware/graphics/display.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_store.h"
#include "firmware/system/time/routine_checks.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb_host_stack.h"
#include "firmware/usb/usb_input.h"

namespace fw {

constinit bool usb_touch_present = false;
// Volatile because GuiTestDoubleTap loops on the flag while the polling it calls changes it.
constinit volatile bool usb_touch_active = false, usb_touch_active2 = false;
constinit volatile int usb_touch_x = 0, usb_touch_y = 0, usb_touch_x2 = 0, usb_touch_y2 = 0;
constinit int usb_touch_xn[10]{}, usb_touch_yn[10]{};
constinit int usb_touch_count = 0;
// Set for every published report, including one without contacts.
constinit uint64_t usb_touch_last_us = 0;

namespace {

constexpr uint8_t kTouchInterval = 5;
constexpr uint8_t kNoId = 255;
// A slot index, so the screen appears as channel 4.
constexpr int kMultiTouchSlot = 3;

// The contact ids published last as first and second pointer; touch_publish uses them to keep each
// finger in its place.
constinit uint8_t prev_id[2] = {kNoId, kNoId};
constinit bool pinch_was_both = false;
constinit usb::TouchReassembly reassembly;
// Shared by all slots for both directions: a reply stays here, is edited, and is then sent back.
constinit uint8_t feature_buffer[256]{};

// The set-up steps of a multi-touch screen, in the slot's touch state.
enum SetupState : uint8_t {
    kSetupDone = 0,
    kAskCertification = 1,
    kAwaitCertification = 2,
    kAskMaxCount = 3,
    kAwaitMaxCount = 4,
    kAskInputMode = 10,
    kSetInputModeSent = 11,
    kAwaitInputMode = 12,
    kSendInputMode = 13,
};

// Reorders the caller's contacts in place before publishing them, so that a screen listing its
// fingers in changing order does not make the pointers jump.
void touch_publish(usb::TouchContacts& contacts)
{
    usb_touch_last_us = time_us_64();
    const int count = std::min<int>(contacts.count, usb::kMaxTouchContacts);
    for (int position = 0; position < 2 && position < count; ++position) {
        for (int later = position + 1; later < count; ++later) {
            // With previous ids 4 and 7 and a report listing 7 then 4, the first pass finds 4 at
            // the later position and swaps it to the front. A finger that is gone leaves its
            // position to whichever contact stands there.
            if (prev_id[position] != kNoId && contacts.contacts[later].id == prev_id[position]) {
                std::swap(contacts.contacts[position], contacts.contacts[later]);
                break;
            }
        }
    }
    if (count > 0) {
        prev_id[0] = contacts.contacts[0].id;
        prev_id[1] = count > 1 ? contacts.contacts[1].id : kNoId;
        // A contact can be listed with its tip up, so being present is not enough to be active;
        // usb_touch_count still includes it.
        usb_touch_active = contacts.contacts[0].tip;
        usb_touch_x = contacts.contacts[0].x;
        usb_touch_y = contacts.contacts[0].y;
        usb_touch_active2 = count > 1 && contacts.contacts[1].tip;
        // When only one contact remains, the second pointer keeps its last position, which the end
        // of a pinch below still needs.
        if (count > 1) {
            usb_touch_x2 = contacts.contacts[1].x;
            usb_touch_y2 = contacts.contacts[1].y;
        }
        for (int i = 0; i < count; ++i) {
            usb_touch_xn[i] = contacts.contacts[i].x;
            usb_touch_yn[i] = contacts.contacts[i].y;
        }
    } else {
        usb_touch_active = false;
        usb_touch_active2 = false;
        // Forgetting the ids makes the next touch start fresh, even if the screen uses the same
        // numbers again.
        prev_id[0] = prev_id[1] = kNoId;
    }
    usb_touch_count = count;
    if constexpr (kEdition.is_rp2350) {
        const bool both = usb_touch_active && usb_touch_active2;
        // Pinch start and end are sent only when the both-down state changes, not for each report.
        if (both && !pinch_was_both)
            touch_gesture_pinch_start(usb_touch_x, usb_touch_y, usb_touch_x2, usb_touch_y2);
        else if (!both && pinch_was_both)
            touch_gesture_pinch_end(usb_touch_x, usb_touch_y, usb_touch_x2, usb_touch_y2);
        pinch_was_both = both;
        // Single-finger gestures see the touch as lifted while two fingers are down, so a pinch is
        // not also taken for a swipe.
        touch_gesture_tick(usb_touch_x, usb_touch_y, usb_touch_active && !usb_touch_active2);
    }
}

void StartTouchSlot(HidSlot& s, UsbDeviceType type, uint8_t state)
{
    s.type = type;
    s.interval_ms = kTouchInterval;
    s.counter_ms = 0;
    s.active = true;
    s.pending = false;
    // Contacts left from an earlier device in the slot must not mix with the first report of this
    // one.
    s.contacts = {};
    s.touch_state = state;
    s.mount_us = time_us_64();
    usb_touch_present = true;
    usb_touch_active = false;
    usb_touch_active2 = false;
    // The reports are decoded by the layout from the descriptor, which applies to the report
    // protocol and not to the boot protocol.
    tuh_hid_set_protocol(s.address, s.instance, kHidReportProtocol);
}

} // namespace

bool MountTouchScreen(int slot, std::span<const uint8_t> descriptor)
{
    usb::TouchLayout layout;
    const bool multi = usb::analyze_touch_descriptor(descriptor, layout);
    // False means that the descriptor describes no touch device, and nothing has been changed yet.
    if (!multi && !layout.has_pointer)
        return false;
    int chosen = slot;
    // A multi-touch screen moves to the fixed slot when that is free, and otherwise stays where it
    // is. The whole slot is copied, because later requests need its address and instance.
    if (multi && slot != kMultiTouchSlot && HID[kMultiTouchSlot].type == kUsbEmpty) {
        HID[kMultiTouchSlot] = HID[slot];
        HID[slot] = {};
        HID[slot].pending = true;
        chosen = kMultiTouchSlot;
    }
    HidSlot& s = HID[chosen];
    s.touch = layout;
    if (multi) {
        // The type of set-up depends on the layout: with a configuration report the input mode is
        // switched, else with a pointer the certification and contact count are asked for, else
        // the screen is ready at once.
        StartTouchSlot(s, kUsbMultiTouch,
                       layout.has_config ? kAskInputMode : (layout.has_pointer ? kAskCertification : kSetupDone));
        if (AtCommandPrompt()) {
            KXPrintf("Multi-touch Connected on channel %d (%d contacts, %ux%u)", chosen + 1, layout.max_contacts,
                     unsigned(layout.x_max), unsigned(layout.y_max));
            PrintDeviceMessage("");
        }
    } else {
        StartTouchSlot(s, kUsbTouchScreen, kSetupDone);
        if (AtCommandPrompt()) {
            KXPrintf("USB Touchscreen Connected on channel %d (%ux%u)", chosen + 1, unsigned(layout.pointer_x_max),
                     unsigned(layout.pointer_y_max));
            PrintDeviceMessage("");
        }
    }
    return true;
}

void TouchScreenReport(int slot, std::span<const uint8_t> report)
{
    HidSlot& s = HID[slot];
    // The callback runs only for a reassembled report, so a fragment neither changes the contacts
    // nor moves the pointer.
    reassembly.Add(s.address, s.instance, report, s.touch, [&](std::span<const uint8_t> whole) {
        usb::process_touch_report(whole, s.touch, s.contacts, HRes, VRes);
        touch_publish(s.contacts);
    });
}

void TouchScreenUnplugged()
{
    // Clearing the active flags also ends the wait for the finger to lift in GuiTestDoubleTap.
    usb_touch_present = false;
    usb_touch_active = false;
    usb_touch_active2 = false;
}

namespace {

// Sends a request whose completion may come at once: the state moves on first, and back when the stack refuses.
template <typename Request>
void Advance(HidSlot& s, SetupState next, Request request)
{
    const uint8_t before = s.touch_state;
    // Were the state set after the request, a completion arriving inside it would find the old
    // state and be ignored. The step is tried again at the next call if the request is refused.
    s.touch_state = next;
    if (!request())
        s.touch_state = before;
}

} // namespace

// Does at most one step per call and does not wait. While a request is outstanding the state
// matches no case, so no second request can overwrite the shared buffer.
void TouchSetupStep(int slot)
{
    HidSlot& s = HID[slot];
    if (s.type != kUsbMultiTouch)
        return;
    const usb::TouchLayout& t = s.touch;
    const auto get = [&](uint8_t id, uint16_t length) {
        return tuh_hid_get_report(s.address, s.instance, id, kHidReportFeature, feature_buffer, length);
    };
    // The payload is two bytes, mode and device identifier, preceded by the report id when there
    // is one.
    const uint16_t mode_length = t.input_mode_report_id ? 3 : 2;
    switch (s.touch_state) {
    case kAskInputMode: Advance(s, kAwaitInputMode, [&] { return get(t.input_mode_report_id, mode_length); }); break;
    case kSendInputMode:
        Advance(s, kSetInputModeSent, [&] {
            return tuh_hid_set_report(s.address, s.instance, t.input_mode_report_id, kHidReportFeature, feature_buffer,
                                      mode_length);
        });
        break;
    case kAskCertification:
        // A screen without this report skips the question; the next step then continues at the
        // next call.
        if (!t.certification_report_id)
            s.touch_state = kAskMaxCount;
        else
            Advance(s, kAwaitCertification, [&] { return get(t.certification_report_id, sizeof feature_buffer); });
        break;
    case kAskMaxCount:
        if (!t.max_count_report_id)
            s.touch_state = kSetupDone;
        else
            Advance(s, kAwaitMaxCount, [&] { return get(t.max_count_report_id, sizeof feature_buffer); });
        break;
    default: break;
    }
}

// Moves on whether the transfer succeeded or not, so a screen that fails a request does not hold
// up the set-up. The replies about certification and contact count are not looked at.
void TouchSetupCompleted(int slot, uint16_t length, bool)
{
    HidSlot& s = HID[slot];
    if (s.type != kUsbMultiTouch)
        return;
    const uint8_t id = s.touch.input_mode_report_id;
    switch (s.touch_state) {
    case kAwaitInputMode: {
        // Multi-touch input mode is 2; a received device identifier in byte 2 is kept.
        const bool keep = length > 2 && feature_buffer[0] == id;
        if (id) {
            // A reply of 5, 0, 7 for report id 5 becomes 5, 2, 7. If the reply is too short or has
            // another id, the identifier is 0.
            const uint8_t kept = keep ? feature_buffer[2] : 0;
            feature_buffer[0] = id;
            feature_buffer[1] = 2;
            feature_buffer[2] = kept;
        } else {
            // Without a report id the payload starts at byte 0, so the mode moves there.
            feature_buffer[0] = 2;
            feature_buffer[1] = 0;
        }
        // The sending is left to the next TouchSetupStep; until then the prepared bytes must stay
        // in feature_buffer.
        s.touch_state = kSendInputMode;
        break;
    }
    case kSetInputModeSent: s.touch_state = kSetupDone; break;
    case kAwaitCertification: s.touch_state = kAskMaxCount; break;
    case kAwaitMaxCount: s.touch_state = kSetupDone; break;
    default: break;
    }
}

void print_touch_info(const usb::TouchLayout& layout)
{
    KXPrintString("Multi-touch Screen detected\r\n");
    KXPrintf("  Max contacts: %d\r\n", layout.max_contacts);
    KXPrintf("  X range: 0..%u (%d bits)\r\n", unsigned(layout.x_max), layout.x_size);
    KXPrintf("  Y range: 0..%u (%d bits)\r\n", unsigned(layout.y_max), layout.y_size);
    KXPrintf("  Report length: %d bytes", layout.report_length);
    if (layout.uses_report_id)
        KXPrintf(" (Report ID %d)", layout.touch_report_id);
    KXPrintString("\r\n");
}

int UsbTouchN(int index, int axis)
{
    // Only the first two contacts can be queried; a higher index, a lifted finger or an axis other
    // than 0 and 1 gives -1.
    const bool down = index == 0 ? usb_touch_active : index == 1 ? usb_touch_active2 : false;
    if (!down || axis < 0 || axis > 1)
        return -1;
    if (index == 0)
        return axis == 0 ? usb_touch_x : usb_touch_y;
    return axis == 0 ? usb_touch_x2 : usb_touch_y2;
}

int UsbGetTouch(int axis)
{
    return UsbTouchN(0, axis);
}

// True on the second of two taps, once the finger has lifted. The caller keeps was_down and
// last_touch_us between calls, while the last position is kept here and shared by all callers.
bool GuiTestDoubleTap(bool* was_down, uint64_t* last_touch_us)
{
    static constinit int last_x = 0, last_y = 0;
    if (Option.VResreserved == 0)
        return false;
    if (!usb_touch_active) {
        *was_down = false;
        return false;
    }
    // A finger that stays down is counted once; only the change from up to down is a tap.
    if (*was_down)
        return false;
    *was_down = true;
    const uint64_t now = time_us_64();
    const uint64_t since = now - *last_touch_us;
    const bool near = std::abs(usb_touch_x - last_x) <= 50 && std::abs(usb_touch_y - last_y) <= 50;
    *last_touch_us = now;
    // Each tap becomes the reference for the next one, so a tap that came too late or too far away
    // can still be the first of a new pair.
    last_x = usb_touch_x;
    last_y = usb_touch_y;
    // The time runs from touch to touch: 300 ms apart and 20 pixels off is a double tap, 700 ms is
    // not. Below 100 ms it is taken for contact bounce.
    if (since < 100'000 || since > 500'000 || !near)
        return false;
    // Waits for the lift, so that the caller does not see the second tap as a touch still going
    // on. The polling inside the loop is what lets the flag change.
    while (usb_touch_active) {
        routinechecks();
        CheckAbort();
    }
    return true;
}

} // namespace fw
