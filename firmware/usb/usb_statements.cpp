// GAMEPAD and MOUSE of the USB-host editions, the USB rows of DEVICE( and KX.INFO(, and KEYDOWN( here.
#include "firmware/devices/buses/wii_controllers.h"
#include "firmware/graphics/display.h"
#include "firmware/interpreter/basic.h"
#include "firmware/usb/hid_slots.h"
#include "firmware/usb/usb.h"
#include "firmware/usb/usb_input.h"

namespace fw {

namespace {

constexpr int kChannels = 4;
constexpr int kMouseChannel = 2;

int Channel(const Arguments& args)
{
    return int(args.Int(0, 1, kChannels));
}

HidSlot& Ps4Slot(int channel)
{
    HidSlot& slot = HID[channel - 1];
    if (slot.type != kUsbPs4)
        error("PS4 only");
    return slot;
}

// GAMEPAD INTERRUPT ENABLE n, routine [, mask]
void PadInterruptEnable(Text text)
{
    const Arguments args(text, 3);
    if (args.items() != 3 && args.items() != 5)
        SyntaxError();
    const int channel = Channel(args);
    SetControllerRoutine(channel, GetIntAddress(args[1]));
    nunstruct[channel].mask = uint16_t(args.Int(2, 0, 0xFFFF, 0xFFFF));
}

// GAMEPAD INTERRUPT DISABLE n | MOUSE INTERRUPT DISABLE n
void InterruptDisable(Text text)
{
    const Arguments args(text, 1, 1);
    SetControllerRoutine(Channel(args), nullptr);
}

// GAMEPAD MONITOR [SILENT | OFF]
void Monitor(Text text)
{
    if (checkstring(text, "OFF")) {
        monitor = nooutput = false;
        return;
    }
    const bool silent = checkstring(text, "SILENT");
    if (!silent)
        checkend(text);
    monitor = true;
    nooutput = silent;
}

bool ValidButtonTest(int index, int test)
{
    return index == 0xFF || test <= 7 || test == 0x40 || (test >= 0x80 && test <= 0x87) || test == 0xC0;
}

// GAMEPAD CONFIGURE vid, pid, index, test ... (16 pairs, for button bits 0 to 15)
void Configure(Text text)
{
    constexpr int kValues = 2 + 2 * 16;
    const Arguments args(text, kValues);
    if (args.items() != 2 * kValues - 1)
        SyntaxError();
    GamepadDefinition definition{};
    definition.vid = uint16_t(args.Int(0, 0, 0xFFFF));
    definition.pid = uint16_t(args.Int(1, 0, 0xFFFF));
    for (int bit = 0; bit < 16; ++bit) {
        const int index = int(args.Int(2 + 2 * bit, 0, 255));
        const int test = int(args.Int(3 + 2 * bit, 0, 255));
        if (!ValidButtonTest(index, test))
            error("Invalid button code %", test);
        definition.buttons[bit] = uint16_t(test << 8 | index);
    }
    MyGamepad = definition;
}

// GAMEPAD HAPTIC n, left, right
void Haptic(Text text)
{
    const Arguments args(text, 3, 3);
    HidSlot& slot = Ps4Slot(Channel(args));
    const int left = int(args.Int(1, 0, 255));
    const int right = int(args.Int(2, 0, 255));
    slot.rumble_left = uint8_t(left);
    slot.rumble_right = uint8_t(right);
}

// GAMEPAD COLOUR n, rgb
void Colour(Text text)
{
    const Arguments args(text, 2, 2);
    HidSlot& slot = Ps4Slot(Channel(args));
    const int rgb = int(args.Int(1, 0, 0xFFFFFF));
    slot.red = uint8_t(rgb >> 16);
    slot.green = uint8_t(rgb >> 8);
    slot.blue = uint8_t(rgb);
}

// MOUSE INTERRUPT ENABLE n, routine
void MouseInterruptEnable(Text text)
{
    const Arguments args(text, 2);
    if (args.items() != 3)
        SyntaxError();
    const int channel = Channel(args);
    SetControllerRoutine(channel, GetIntAddress(args[1]));
}

int ScreenSize(int size)
{
    return size <= 0 ? 1024 : size;
}

// MOUSE SET n, x, y [, wheel]
void MouseSet(Text text)
{
    const Arguments args(text, 3, 4);
    args.Int(0, kMouseChannel, kMouseChannel);
    ControllerRecord& mouse = nunstruct[kMouseChannel];
    const int x = int(args.Int(1, 0, ScreenSize(HRes) - 1));
    const int y = int(args.Int(2, 0, ScreenSize(VRes) - 1));
    if (args.Has(3))
        mouse.wheel = int32_t(args.Int(3, -1'000'000, 1'000'000));
    mouse.x = x;
    mouse.y = y;
}

} // namespace

// GAMEPAD INTERRUPT ENABLE | DISABLE ... | MONITOR ... | CONFIGURE ... | HAPTIC ... | COLOUR ...
void cmd_gamepad()
{
    static constexpr Subcommand kForms[] = {
        {"INTERRUPT ENABLE", PadInterruptEnable},
        {"INTERRUPT DISABLE", InterruptDisable},
        {"MONITOR", Monitor},
        {"CONFIGURE", Configure},
        {"HAPTIC", Haptic},
        {"COLOUR", Colour},
        {"COLOR", Colour},
    };
    DispatchSubcommand(cmdline, kForms);
}

// MOUSE INTERRUPT ENABLE | DISABLE ... | SET ...
void UsbMouseCommand()
{
    static constexpr Subcommand kForms[] = {
        {"INTERRUPT ENABLE", MouseInterruptEnable},
        {"INTERRUPT DISABLE", InterruptDisable},
        {"SET", MouseSet},
    };
    DispatchSubcommand(cmdline, kForms);
}

// DEVICE(GAMEPAD n, RAW): the slot's last report, as a string.
bool ReturnRawGamepadReport(Text text)
{
    const Arguments args(text, 2);
    if (args.size() != 2 || !checkstring(args[1], "RAW"))
        return false;
    const HidSlot& slot = HID[Channel(args) - 1];
    ReturnString({reinterpret_cast<const char*>(slot.raw), slot.raw_length});
    return true;
}

// KX.INFO(USB n): 0 the number of devices, 1 to 4 the channel's type
void UsbDeviceInfo(Text text)
{
    const int channel = int(getint(text, 0, kChannels));
    ReturnInteger(channel == 0 ? Current_USB_devices : HID[channel - 1].type);
}

void UsbVidInfo(Text text)
{
    ReturnInteger(HID[getint(text, 1, kChannels) - 1].vid);
}

void UsbPidInfo(Text text)
{
    ReturnInteger(HID[getint(text, 1, kChannels) - 1].pid);
}

} // namespace fw
