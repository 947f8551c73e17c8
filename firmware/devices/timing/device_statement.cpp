// DEVICE: one keyword for the devices that have statements of their own, and for the bit-banged serial forms.
#include "firmware/devices/timing/pin_timing.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/keywords/handlers.h"
#include "firmware/interpreter/subcommands.h"
#include "firmware/system/edition_steps.h"

namespace fw {
namespace {

// The rest of the line goes to the statement of that name as it stands.
template <KeywordHandler kHandler>
void Forward(Text text)
{
    cmdline = text;
    kHandler();
}

// The USB-host editions' statements.
void DeviceGamepad(Text text)
{
    if constexpr (kEdition.has_usb_host) {
        cmdline = text;
        cmd_gamepad();
    }
}

} // namespace

// DEVICE HUMID | WS2812 | BITSTREAM | SERIALRX | SERIALTX | KEYPAD | LCD | CAMERA | WII CLASSIC | WII | NUNCHUCK |
//        GAMEPAD | MOUSE ...
void cmd_device()
{
    static constexpr Subcommand kForms[] = {
        {"HUMID", Forward<cmd_DHT22>},
        {"WS2812", Forward<cmd_WS2812>},
        {"BITSTREAM", DeviceBitstream},
        {"SERIALRX", DeviceSerialRx},
        {"SERIALTX", DeviceSerialTx},
        {"KEYPAD", Forward<cmd_keypad>},
        {"LCD", Forward<cmd_lcd>},
        {"CAMERA", Forward<cmd_camera>},
        {"WII CLASSIC", Forward<cmd_Classic>},
        {"WII", Forward<cmd_Classic>},
        {"NUNCHUCK", Forward<cmd_Nunchuck>},
        {"GAMEPAD", OnlyIf(kEdition.has_usb_host, DeviceGamepad)},
        {"MOUSE", Forward<cmd_mouse>},
    };
    DispatchSubcommand(cmdline, kForms);
}

} // namespace fw
