/*
 * Carries keys, IR codes and serial text from the device windows to the program, through one link
 * for the host interpreter and one for the core. The core's link puts each request as an ask to
 * AskCore and translates the number that comes back. An empty answer means that the core did not
 * deal with the request, and except for software serial input it then goes to the host link.
 * CurrentDeviceLink leaves the choice between the links to the current engine.
 */
#include "host/bridge/devices/device_links.h"

#include "common/text/encoding.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/ir_remote.h"
#include "host/devices/models/keypad.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/hardware/devices/ir_receiver.h"
#include "host/interpreter/hardware/devices/keypad.h"
#include "host/interpreter/storage/open_files.h"

namespace host {
namespace {

class HostDeviceLink final : public DeviceLink {
public:
    KeypadPressed PressKeypadKey(int k) override
    {
        // k indexes the key table unchecked, so the caller must pass the position of a key that
        // exists.
        return DeliverKeypadKey(KeypadKeyCodes[k].code) ? KeypadPressed::Delivered : KeypadPressed::NoKeypad;
    }

    IrKeySent SendIrKey() override
    {
        const IrKeyPress& key = g_IrReceiver.key_to_send;
        return DeliverIrCode(key.device, key.code) ? IrKeySent::Delivered : IrKeySent::NoReceiver;
    }

    // The host interpreter has no software serial input.
    bool SendToSerialRx() override { return false; }

    bool SendToComPort(int port, const std::string& text) override
    {
        // port indexes the table directly and must be in its range. A port with no bound file is
        // not open, so its text is refused; otherwise the text joins whatever still waits in rx.
        ComPort& com = g_ComPorts[port];
        if (com.bound_file == 0)
            return false;
        com.rx += common::ToUtf16(text);
        return true;
    }
};

class CoreDeviceLink final : public DeviceLink {
public:
    KeypadPressed PressKeypadKey(int k) override
    {
        const CoreAnswer answer = AskCore(CoreAsk::KeypadPress, k);
        // Only an empty answer falls back to the host link. NoKeypad or NotWired is a real answer
        // from a running core and goes to the window as it is.
        if (!answer)
            return GetHostDeviceLink().PressKeypadKey(k);
        switch (CoreKeypadAnswer(*answer)) {
        case CoreKeypadAnswer::NoKeypad:
            return KeypadPressed::NoKeypad;
        case CoreKeypadAnswer::NotWired:
            return KeypadPressed::NotWired;
        case CoreKeypadAnswer::Ignored:
            return KeypadPressed::Ignored;
        case CoreKeypadAnswer::Pressed:
            break;
        }
        return KeypadPressed::AtPins;
    }

    // The core's receiver answers 1 when it takes the key, 0 when the program has no receiver and -1 while it
    // still sends the last one.
    IrKeySent SendIrKey() override
    {
        const CoreAnswer answer = AskCore(CoreAsk::IrKey);
        if (!answer)
            return GetHostDeviceLink().SendIrKey();
        // Whatever is neither 0 nor -1 counts as taken.
        return *answer == 0 ? IrKeySent::NoReceiver : *answer == -1 ? IrKeySent::StillSending : IrKeySent::IntoPin;
    }

    bool SendToSerialRx() override { return AskCore(CoreAsk::SerialRxSend).has_value(); }

    bool SendToComPort(int port, const std::string& text) override
    {
        // The ask carries only the port: its answerer sends g_SerialToCore, so the caller must
        // have put the text there first, and the text parameter serves just the fallback. An
        // answer of 0, for a closed port, gives false without trying the host's ports.
        const CoreAnswer answer = AskCore(CoreAsk::ComPortSend, port);
        return answer ? *answer != 0 : GetHostDeviceLink().SendToComPort(port, text);
    }
};

} // namespace

DeviceLink& GetHostDeviceLink()
{
    static HostDeviceLink link;
    return link;
}

DeviceLink& GetCoreDeviceLink()
{
    static CoreDeviceLink link;
    return link;
}

DeviceLink& CurrentDeviceLink()
{
    return CurrentEngine().Devices();
}

} // namespace host
