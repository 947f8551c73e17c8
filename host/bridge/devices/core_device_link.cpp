/*
 * Puts each request for a device to the core first and, for most of them, to the host
 * interpreter's link when the core gives no answer. What goes with a request is stored in the
 * shared device models before AskCore, and results are read from there after it, so that order
 * matters. A few requests have no second taker: they report false or are dropped.
 * CurrentDeviceLink gives the link of the current engine, BoardDeviceLink the core's.
 */
#include "host/bridge/devices/core_device_link.h"

#include "host/bridge/devices/core_asks.h"
#include "host/bridge/link/board_link.h"
#include "host/devices/models/core_link.h"
#include "host/devices/models/keypad.h"
#include "host/devices/models/serial_input.h"
#include "host/interpreter/engine.h"
#include "host/interpreter/hardware/devices/host_device_link.h"

namespace host {
namespace {

// Asks the core; where no core answers, the host interpreter's link takes it.
void AskCoreElseHost(CoreAsk ask, void (DeviceLink::*on_host)())
{
    // An answer of 0 still counts as taken: only an empty one passes to the host, through the
    // virtual method given.
    if (!AskCore(ask))
        (GetHostDeviceLink().*on_host)();
}

class CoreDeviceLink final : public DeviceLink {
public:
    KeypadPress PressKeypadKey(int k) override
    {
        const CoreAnswer answer = AskCore(CoreAsk::KeypadPress, k);
        if (!answer)
            return GetHostDeviceLink().PressKeypadKey(k);
        // The answerer fills this during AskCore, so it is read only once an answer is there.
        const CoreKeypadPress& press = g_CoreKeypadPress;
        switch (CoreKeypadAnswer(*answer)) {
        case CoreKeypadAnswer::NoKeypad:
            return {KeypadPressed::NoKeypad};
        case CoreKeypadAnswer::NotWired:
            return {KeypadPressed::NotWired, press.rows, press.columns};
        case CoreKeypadAnswer::Ignored:
            return {KeypadPressed::Ignored};
        case CoreKeypadAnswer::Pressed:
            break;
        }
        return {KeypadPressed::AtPins, press.rows, press.columns, press.row_gp, press.column_gp};
    }

    // The core's receiver answers 1 when it takes the key, 0 when the program has no receiver and -1 while it
    // still sends the last one.
    IrKeySent SendIrKey() override
    {
        const CoreAnswer answer = AskCore(CoreAsk::IrKey);
        if (!answer)
            return GetHostDeviceLink().SendIrKey();
        // Any value but 0 and -1 counts as taken.
        return *answer == 0 ? IrKeySent::NoReceiver : *answer == -1 ? IrKeySent::StillSending : IrKeySent::IntoPin;
    }

    bool SendToSerialRx(const std::string& text) override
    {
        g_SerialToCore = TextToLinkBytes(text);
        // The host's link isn't tried here: false tells the caller that no core took the text.
        return AskCore(CoreAsk::SerialRxSend).has_value();
    }

    bool SendToComPort(int port, const std::string& text) override
    {
        g_SerialToCore = TextToLinkBytes(text);
        const CoreAnswer answer = AskCore(CoreAsk::ComPortSend, port);
        // A 0 from the core is a refusal and final; the host's port is tried only when there was
        // no answer at all.
        return answer ? *answer != 0 : GetHostDeviceLink().SendToComPort(port, text);
    }

    void DriveInputLevel(int gp) override
    {
        if (!AskCore(CoreAsk::PinLevel, gp))
            GetHostDeviceLink().DriveInputLevel(gp);
    }

    // The presence of an answer decides, not its number; the uses themselves are in g_CorePinUses.
    bool ReadPinUses() override { return AskCore(CoreAsk::PinUses).has_value(); }

    bool CountsItsPins() override { return AskCore(CoreAsk::PinCounts).has_value(); }

    // When no core answers, these three do nothing more; the host's link isn't told.
    void FollowIrLoopBack() override { AskCore(CoreAsk::IrLoopBack); }
    void FollowWiiKind() override { AskCore(CoreAsk::WiiController); }
    void FollowPanelCsPins() override { AskCore(CoreAsk::PanelCsPins); }

    void FollowStepperWiring() override { AskCoreElseHost(CoreAsk::StepperSetup, &DeviceLink::FollowStepperWiring); }

    StepperCounts StepperPositions() override
    {
        if (!AskCore(CoreAsk::StepperPositions))
            return GetHostDeviceLink().StepperPositions();
        StepperCounts counts{.counted = true};
        for (int motor = 0; motor < kStepperMotorCount; ++motor)
            counts.steps[motor] = g_StepperMotors[motor].core_position;
        return counts;
    }

    void ReadTmcDrivers() override { AskCoreElseHost(CoreAsk::TmcDrivers, &DeviceLink::ReadTmcDrivers); }

    void SendBrowserRequest() override { AskCoreElseHost(CoreAsk::BrowserRequest, &DeviceLink::SendBrowserRequest); }

    bool ServesWebOnPcPort() override
    {
        return AskCore(CoreAsk::ServesOnPcPort) || GetHostDeviceLink().ServesWebOnPcPort();
    }

    void FollowSoundMute() override { AskCoreElseHost(CoreAsk::HostSettings, &DeviceLink::FollowSoundMute); }
};

} // namespace

DeviceLink& GetCoreDeviceLink()
{
    // Made on the first call and kept until the program ends, so callers may hold the reference.
    static CoreDeviceLink link;
    return link;
}

DeviceLink& CurrentDeviceLink()
{
    return CurrentEngine().Devices();
}

// The core's, loaded or not: where no core takes it, its link hands it to the host interpreter's.
DeviceLink& BoardDeviceLink()
{
    return GetCoreDeviceLink();
}

} // namespace host
