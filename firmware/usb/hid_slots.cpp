// Mounting, routing and polling of the HID slots.
//
// A keyboard takes channel 1 and a mouse channel 2 when they are free, anything else channel 3 then 4. Each slot asks
// its device for a report when its poll counter reaches the interval; the first request comes 1030 + 500 x slot ms
// after the mount, so that devices plugged together do not all talk at once.
#include "firmware/usb/hid_slots.h"

#include <algorithm>
#include <cstring>

#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/time.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_store.h"
#include "firmware/usb/usb_controller.h"
#include "firmware/usb/usb_host_stack.h"
#include "firmware/usb/usb_input.h"

namespace fw {

// Index is the channel less one. A slot is filled when `type` is not kUsbEmpty, so a zeroed entry
// is an empty one.
constinit std::array<HidSlot, kHidSlots> HID{};
constinit int Current_USB_devices = 0;
constinit volatile int USBSoundFlag = 0;
constinit bool USBenabled = false;
constinit bool monitor = false, nooutput = false;
constinit GamepadDefinition MyGamepad{};

namespace {

constexpr uint8_t kKeyboardInterval = 20, kTouchInterval = 5, kSwitchProInterval = 8;
// The poll counters stop one above this, at 10000, so a slot that waits long for its report cannot
// wrap its int16_t round to negative values.
constexpr int kCounterLimit = 9999;
constexpr uint64_t kSwitchProStepUs = 100'000;
constexpr uint64_t kPs4OutputUs = 50'000;

struct Ids {
    uint16_t vid, pid;
};
// These lists are read twice, by MountPad to set the type and by RouteReport to pick the decoder,
// so a pad added here must speak the format of that list's decoder.
constexpr Ids kPs4Pads[] = {{0x054C, 0x09CC}, {0x054C, 0x05C4}, {0x0F0D, 0x005E}, {0x0F0D, 0x00EE}, {0x1F4F, 0x1002}};
constexpr Ids kPs3Pads[] = {{0x054C, 0x0268}};
constexpr Ids kSwitchProPads[] = {{0x057E, 0x2009}};
constexpr Ids kXBoxPads[] = {{0x11C0, 0x5500}, {0x11C1, 0x9101}, {0x2F24, 0x0048}};

// Known pads without a decoder of their own. Their button maps are not known here, so every button is absent;
// GAMEPAD CONFIGURE gives such a pad its buttons.
constexpr GamepadDefinition AllAbsent(uint16_t vid, uint16_t pid)
{
    GamepadDefinition row{vid, pid, {}};
    for (uint16_t& button : row.buttons)
        button = 0x00FF;
    return row;
}
// The row of zeros ends the search in FindGamepadDefinition, so new rows go before it.
constexpr GamepadDefinition Gamepads[] = {
    AllAbsent(0x0810, 0xE501), AllAbsent(0x0810, 0x0001), AllAbsent(0x0079, 0x0011),
    AllAbsent(0x081F, 0xE401), AllAbsent(0x1C59, 0x0026), AllAbsent(0x06A3, 0x0107),
    AllAbsent(0x11FF, 0x3331), AllAbsent(0x0583, 0x2060), {0, 0, {}},
};

template <size_t N>
bool Listed(const Ids (&list)[N], uint16_t vid, uint16_t pid)
{
    for (const Ids& ids : list) {
        if (ids.vid == vid && ids.pid == pid)
            return true;
    }
    return false;
}

// Switch Pro start-up, per slot.
constinit std::array<uint8_t, kHidSlots> swpro_step{};
constinit std::array<uint8_t, kHidSlots> swpro_packet{};
constinit std::array<uint64_t, kHidSlots> swpro_time{};
constinit uint64_t ps4_output_at = 0;

constexpr const char* KBrdList[] = {"", "US", "FR", "GR", "IT", "BE", "UK", "ES"};

// Returns an empty slot, or -1 when the four are filled. The preferred slots come first, then the
// highest free one: a second keyboard lands in slot 3, and a third pad in slot 1 if no mouse holds
// it.
int FindFreeSlot(uint8_t protocol)
{
    if (protocol == kHidProtocolKeyboard && HID[0].type == kUsbEmpty)
        return 0;
    if (protocol == kHidProtocolMouse && HID[1].type == kUsbEmpty)
        return 1;
    if (protocol != kHidProtocolKeyboard && protocol != kHidProtocolMouse) {
        for (int slot : {2, 3}) {
            if (HID[slot].type == kUsbEmpty)
                return slot;
        }
    }
    // Counting down leaves channels 1 and 2 to a keyboard or mouse plugged in later, for as long
    // as the others last.
    for (int slot = kHidSlots - 1; slot >= 0; --slot) {
        if (HID[slot].type == kUsbEmpty)
            return slot;
    }
    return -1;
}

// A device can have several HID interfaces, so the address alone does not name a slot. Empty slots
// are skipped because their zeroed address and instance could match by accident.
int SlotOf(uint8_t address, uint8_t instance)
{
    for (int slot = 0; slot < kHidSlots; ++slot) {
        if (HID[slot].type != kUsbEmpty && HID[slot].address == address && HID[slot].instance == instance)
            return slot;
    }
    return -1;
}

void ClearSlot(int slot)
{
    // Frees the slot by setting its type to kUsbEmpty, and resets `lights_sent` so that the next
    // keyboard gets its lights.
    HID[slot] = {};
    HID[slot].pending = true; // nothing is asked of an empty slot
}

void Activate(HidSlot& s, int slot, UsbDeviceType type, uint8_t interval)
{
    s.type = type;
    s.interval_ms = interval;
    // Slot 0 starts at -1010 and reaches an interval of 20 after 1030 ticks; slot 3 starts at
    // -2510 and takes 2530.
    s.counter_ms = int16_t(-(slot + 2) * 500 - 10);
    s.active = true;
    s.pending = false;
}

void PrintChannelMessage(const char* text, int slot)
{
    if (!AtCommandPrompt())
        return;
    KXPrintf("%s%d", text, slot + 1);
    PrintDeviceMessage("");
}

void MountKeyboard(HidSlot& s, int slot)
{
    // Kept in the slot; RequestReport sends the lights just before the first report request, not
    // during the mount.
    s.lock_lights = StartKeyboardLocks();
    Activate(s, slot, kUsbKeyboard, kKeyboardInterval);
    if (AtCommandPrompt()) {
        const int option = Option.USBKeyboard;
        KXPrintf("%s USB Keyboard Connected on channel %d", option < 8 ? KBrdList[option] : "", slot + 1);
        PrintDeviceMessage("");
    }
}

void MountMouse(HidSlot& s, int slot, uint8_t address, uint8_t instance, std::span<const uint8_t> descriptor)
{
    Activate(s, slot, kUsbMouse, kKeyboardInterval);
    // A positive mousespeed has the descriptor parsed and report protocol asked for; otherwise the
    // layout is emptied and no protocol is requested. RouteReport looks at both the layout and the
    // protocol before it chooses a decoder.
    if (Option.mousespeed > 0) {
        if (!descriptor.empty()) {
            usb::analyze_mouse_descriptor(descriptor, s.mouse);
            if (AtCommandPrompt())
                print_mouse_info(s.mouse);
        }
        tuh_hid_set_protocol(address, instance, kHidReportProtocol);
    } else {
        s.mouse = {};
    }
    PrintChannelMessage("USB Mouse Connected on channel ", slot);
}

// False when the pad is refused.
bool MountPad(HidSlot& s, int slot)
{
    // The fixed lists come before the generic definitions, so a GAMEPAD CONFIGURE definition does
    // not change the type of a listed pad.
    if (Listed(kPs4Pads, s.vid, s.pid)) {
        s.type = kUsbPs4;
        s.rumble_left = s.rumble_right = s.red = s.green = s.blue = 0;
        PrintChannelMessage("PS4 Controller Connected on channel ", slot);
    } else if (Listed(kPs3Pads, s.vid, s.pid)) {
        s.type = kUsbPs3;
        PrintChannelMessage("PS3 Controller Connected on channel ", slot);
    } else if (Listed(kSwitchProPads, s.vid, s.pid)) {
        Activate(s, slot, kUsbSwitchPro, kSwitchProInterval);
        // Replaces the long first delay that Activate has just set, so the first report request
        // goes out on the next pass of hid_app_task. The early return keeps the shared Activate at
        // the end from putting the delay back.
        s.counter_ms = kSwitchProInterval;
        // Step 1 arms SwitchProStartUp. As the time is taken now, the first handshake byte leaves
        // at least 100 ms after the mount.
        swpro_step[slot] = 1;
        swpro_packet[slot] = 0;
        swpro_time[slot] = time_us_64();
        PrintChannelMessage("Switch Pro Controller Connected on channel ", slot);
        return true;
    } else if (Listed(kXBoxPads, s.vid, s.pid)) {
        s.type = kUsbXBox;
        if (AtCommandPrompt()) {
            KXPrintf("XBox Controller Connected on channel %d (pid=&H%X, vid=&H%X)", slot + 1, s.pid, s.vid);
            PrintDeviceMessage("");
        }
    } else if (monitor || FindGamepadDefinition(s.vid, s.pid)) {
        // While `monitor` is set, a pad without a definition is accepted too, and its connection
        // is reported even while a program runs, then without a new prompt.
        s.type = kUsbGenericPad;
        if (AtCommandPrompt()) {
            KXPrintf("Generic Gamepad Connected on channel %d", slot + 1);
            PrintDeviceMessage("");
        } else if (monitor) {
            KXPrintf("Generic Gamepad Connected on channel %d\r\n", slot + 1);
        }
    } else {
        return false;
    }
    Activate(s, slot, UsbDeviceType(s.type), kKeyboardInterval);
    return true;
}

const char* DisconnectMessage(uint8_t type)
{
    switch (type) {
    case kUsbKeyboard: return "USB Keyboard Disconnected";
    case kUsbMouse: return "USB Mouse Disconnected";
    case kUsbPs4: return "PS4 Controller Disconnected";
    case kUsbPs3: return "PS3 Controller Disconnected";
    case kUsbXBox: return "XBox Controller Disconnected";
    case kUsbSwitchPro: return "Switch Pro Controller Disconnected";
    case kUsbGenericPad: return "Generic Gamepad Disconnected";
    case kUsbMultiTouch: return "Multi-touch Disconnected";
    case kUsbTouchScreen: return "USB Touchscreen Disconnected";
    case kUsbUnknown: return "Unknown Device Disconnected";
    default: return nullptr;
    }
}

bool IsPad(uint8_t type)
{
    return type == kUsbPs4 || type == kUsbPs3 || type == kUsbGenericPad || type == kUsbXBox || type == kUsbSwitchPro;
}

// Chooses the decoder by interface protocol, then by slot type, then by ids. Mind the number
// passed on: the keyboard, report-mouse and touch decoders take the slot from 0, the others the
// channel from 1.
void RouteReport(int slot, const uint8_t* report, uint16_t length)
{
    HidSlot& s = HID[slot];
    const int channel = slot + 1;
    const uint8_t protocol = tuh_hid_interface_protocol(s.address, s.instance);
    if (protocol == kHidProtocolKeyboard) {
        // process_kbd_report is given no length, so a report shorter than the 8 bytes of a boot
        // report is dropped here.
        if (length >= 8)
            process_kbd_report(report, slot);
        return;
    }
    const std::span<const uint8_t> bytes(report, length);
    if (protocol == kHidProtocolMouse) {
        if (length == 0)
            return;
        // A mouse may not have switched to report protocol, so a parsed layout is not enough: the
        // protocol in force is asked as well, and otherwise the report is read in boot format.
        if (s.mouse.valid && tuh_hid_get_protocol(s.address, s.instance) == kHidReportProtocol)
            process_report_mouse(bytes, slot);
        else
            process_boot_mouse(bytes, channel);
        return;
    }
    // Has to precede the pad branches, since the last of them takes whatever the lists do not
    // name.
    if (s.type == kUsbMultiTouch || s.type == kUsbTouchScreen)
        return TouchScreenReport(slot, bytes);
    if (Listed(kPs4Pads, s.vid, s.pid)) {
        if (length > 0 && report[0] == 1)
            process_sony_ds4(report, channel);
    } else if (Listed(kPs3Pads, s.vid, s.pid)) {
        process_sony_ds3(report, length, channel);
    } else if (Listed(kSwitchProPads, s.vid, s.pid)) {
        process_switch_pro(report, length, channel);
    } else if (Listed(kXBoxPads, s.vid, s.pid)) {
        process_xbox(report, length, channel);
    } else {
        process_generic_gamepad(report, length, channel);
    }
}

// Sends at most one start-up step per call: 1 to 4 are single handshake bytes, 5 and 6 are
// subcommands, and 0 means that nothing is left to send.
void SwitchProStartUp(int slot)
{
    HidSlot& s = HID[slot];
    const uint64_t now = time_us_64();
    if (!swpro_step[slot] || now - swpro_time[slot] < kSwitchProStepUs || !tuh_hid_send_ready(s.address, s.instance))
        return;
    const int step = swpro_step[slot];
    bool sent;
    if (step <= 4) {
        static constexpr uint8_t kHandshake[] = {2, 3, 2, 4};
        sent = tuh_hid_send_report(s.address, s.instance, 0x80, &kHandshake[step - 1], 1);
    } else {
        // The packet number runs from 0 to 15 and starts again. It advances even when the send
        // fails, so a repeated step 5 or 6 carries a new number.
        uint8_t packet[11] = {uint8_t(swpro_packet[slot]++ & 0x0F), 0x00, 0x01, 0x40, 0x40, 0x00, 0x01, 0x40, 0x40};
        packet[9] = step == 5 ? 0x03 : 0x30; // full input reports, then player light 1
        packet[10] = step == 5 ? 0x30 : 0x01;
        sent = tuh_hid_send_report(s.address, s.instance, 0x01, packet, sizeof packet);
    }
    // A failed send changes neither the time nor the step, so the same step is tried again on the
    // next pass. Step 6 goes to 0, which ends the sequence.
    if (sent) {
        swpro_time[slot] = now;
        swpro_step[slot] = step == 6 ? 0 : uint8_t(step + 1);
    }
}

void RequestReport(int slot)
{
    HidSlot& s = HID[slot];
    if (s.pending || s.counter_ms < s.interval_ms)
        return;
    if (s.type == kUsbKeyboard && !s.lights_sent) {
        SendLockLights(slot);
        s.lights_sent = true;
    }
    // Set before the call: a report delivered while the call is still running clears the flag, and
    // setting it afterwards would leave the slot waiting for good.
    s.pending = true;
    if (!tuh_hid_receive_report(s.address, s.instance)) {
        // A refused request is tried again one full interval later, 20 ms for a keyboard.
        s.pending = false;
        s.counter_ms = 0;
    }
}

// Rumble and light bar, sent whether or not they changed.
void SendPs4Output(int slot)
{
    HidSlot& s = HID[slot];
    uint8_t output[31] = {0x03, 0, 0, s.rumble_right, s.rumble_left, s.red, s.green, s.blue};
    tuh_hid_send_report(s.address, s.instance, 5, output, sizeof output);
}

} // namespace

bool AtCommandPrompt()
{
    return CurrentLinePtr == nullptr;
}

void PrintDeviceMessage(const char* text)
{
    KXPrintString(text);
    KXPrintString("\r\n> ");
}

void SendLockLights(int slot)
{
    HidSlot& s = HID[slot];
    uint8_t lights = s.lock_lights;
    tuh_hid_set_report(s.address, s.instance, 0, kHidReportOutput, &lights, 1);
}

int SlotWithIds(uint16_t vid, uint16_t pid)
{
    for (int slot = 0; slot < kHidSlots; ++slot) {
        if (HID[slot].type != kUsbEmpty && HID[slot].vid == vid && HID[slot].pid == pid)
            return slot;
    }
    return -1;
}

const GamepadDefinition* FindGamepadDefinition(uint16_t vid, uint16_t pid)
{
    // The configured definition wins over a built-in row. The test for a nonzero id keeps the
    // zeroed initial MyGamepad from matching a device whose ids are both 0.
    if (MyGamepad.vid == vid && MyGamepad.pid == pid && (vid || pid))
        return &MyGamepad;
    for (const GamepadDefinition& row : Gamepads) {
        if (row.pid == 0)
            break;
        if (row.vid == vid && row.pid == pid)
            return &row;
    }
    return nullptr;
}

// The slot counts as empty until a Mount function sets its type, so the early returns leave it
// free for the next device even though some fields are already written.
void tuh_hid_mount_cb(uint8_t address, uint8_t instance, const uint8_t* descriptor, uint16_t length)
{
    const uint8_t protocol = tuh_hid_interface_protocol(address, instance);
    uint16_t vid = 0, pid = 0;
    tuh_vid_pid_get(address, &vid, &pid);
    // A keyboard with several keyboard interfaces takes one slot: further ones at the address held
    // by slot 0 are ignored.
    if (protocol == kHidProtocolKeyboard && HID[0].active && HID[0].address == address)
        return;
    const int slot = FindFreeSlot(protocol);
    if (slot < 0)
        return;
    HidSlot& s = HID[slot];
    s.vid = vid;
    s.pid = pid;
    if (protocol == kHidProtocolKeyboard)
        SelectKeyLayout(Option.USBKeyboard);
    if (Current_USB_devices >= kHidSlots) {
        s.vid = s.pid = 0;
        return;
    }
    s.address = address;
    s.instance = instance;
    // A null descriptor becomes an empty span whatever the length says, and such a device is tried
    // as a pad without the touch-screen test.
    const std::span<const uint8_t> bytes(descriptor, descriptor ? length : 0);
    if (protocol == kHidProtocolKeyboard) {
        MountKeyboard(s, slot);
    } else if (protocol == kHidProtocolMouse) {
        MountMouse(s, slot, address, instance, bytes);
    } else if (bytes.empty() || !MountTouchScreen(slot, bytes)) {
        if (!MountPad(s, slot)) {
            ClearSlot(slot);
            return;
        }
    }
    USBSoundFlag = 1;
    ++Current_USB_devices;
}

void tuh_hid_umount_cb(uint8_t address, uint8_t instance)
{
    const int slot = SlotOf(address, instance);
    if (slot < 0)
        return;
    const uint8_t type = HID[slot].type;
    const char* message = DisconnectMessage(type);
    if (!message)
        return;
    if (AtCommandPrompt())
        PrintDeviceMessage(message);
    // Otherwise a key held at the moment of unplugging could go on repeating through
    // RepeatHeldKey.
    if (type == kUsbKeyboard)
        ClearUsbKeyRepeat();
    if (type == kUsbSwitchPro)
        swpro_step[slot] = 0;
    if (type == kUsbMultiTouch || type == kUsbTouchScreen)
        TouchScreenUnplugged();
    USBSoundFlag = -1;
    if (IsPad(type))
        ClearPadRecord(slot + 1);
    --Current_USB_devices;
    ClearSlot(slot);
}

void tuh_hid_report_received_cb(uint8_t address, uint8_t instance, const uint8_t* report, uint16_t length)
{
    const int slot = SlotOf(address, instance);
    if (slot < 0)
        return;
    HidSlot& s = HID[slot];
    // A report of 100 bytes leaves its first 64 in `raw`, while the decoder still gets the full
    // length.
    s.raw_length = uint8_t(std::min<int>(length, kRawReportSize));
    std::memcpy(s.raw, report, s.raw_length);
    RouteReport(slot, report, length);
    s.pending = false;
    s.counter_ms = 0;
}

void tuh_hid_set_report_complete_cb(uint8_t address, uint8_t instance, uint8_t, uint8_t, uint16_t length)
{
    if (const int slot = SlotOf(address, instance); slot >= 0)
        TouchSetupCompleted(slot, length, false);
}

void tuh_hid_get_report_complete_cb(uint8_t address, uint8_t instance, uint8_t, uint8_t, uint16_t length)
{
    if (const int slot = SlotOf(address, instance); slot >= 0)
        TouchSetupCompleted(slot, length, true);
}

void CountHidPolls()
{
    for (HidSlot& s : HID) {
        if (s.type != kUsbEmpty && s.counter_ms <= kCounterLimit)
            s.counter_ms = int16_t(s.counter_ms + 1);
    }
}

void hid_app_task()
{
    if (!USBenabled)
        return;
    RepeatHeldKey();
    bool ps4_due = false;
    const uint64_t now = time_us_64();
    if (now - ps4_output_at >= kPs4OutputUs) {
        ps4_due = true;
    }
    bool ps4_sent = false;
    for (int slot = 0; slot < kHidSlots; ++slot) {
        HidSlot& s = HID[slot];
        if (!s.active)
            continue;
        SwitchProStartUp(slot);
        TouchSetupStep(slot);
        // Comes before the PS4 output, which is sent only between requests: a request made here
        // holds that pad's output back until its report has arrived.
        RequestReport(slot);
        if (s.type == kUsbPs4 && !s.pending && ps4_due) {
            SendPs4Output(slot);
            ps4_sent = true;
        }
    }
    // Moves only when something was sent. If the PS4 pads were waiting for reports, the next pass
    // tries again instead of losing another 50 ms.
    if (ps4_sent)
        ps4_output_at = now;
}

void PIntHN(uint32_t value, int digits)
{
    digits = std::clamp(digits, 1, 8);
    char text[9];
    // Fills from the right: 0x2F with 4 digits gives 002F, and 0x1234 with 2 digits gives 34.
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    }
    text[digits] = 0;
    KXPrintString(text);
}

void StartHidSlots()
{
    ClearUsbKeyRepeat();
    for (int slot = 0; slot < kHidSlots; ++slot)
        ClearSlot(slot);
}

} // namespace fw
