#include "host/interpreter/hardware/devices/host_device_link.h"

#include "common/text/encoding.h"
#include "host/devices/models/ir_remote.h"
#include "host/devices/models/keypad.h"
#include "host/interpreter/core/run/run_state.h"
#include "host/interpreter/hardware/devices/ir_receiver.h"
#include "host/interpreter/hardware/devices/keypad.h"
#include "host/interpreter/hardware/pins/pin_inputs.h"
#include "host/interpreter/hardware/steppers/stepper_controller.h"
#include "host/interpreter/network/web_exchange.h"
#include "host/interpreter/storage/open_files.h"

namespace host {
namespace {

class HostDeviceLink final : public DeviceLink {
public:
    KeypadPress PressKeypadKey(int k) override
    {
        return {DeliverKeypadKey(KeypadKeyCodes[k].code) ? KeypadPressed::Delivered : KeypadPressed::NoKeypad};
    }

    IrKeySent SendIrKey() override
    {
        const IrKeyPress& key = g_IrReceiver.key_to_send;
        return DeliverIrCode(key.device, key.code) ? IrKeySent::Delivered : IrKeySent::NoReceiver;
    }

    // The host interpreter has no software serial input.
    bool SendToSerialRx(const std::string&) override { return false; }

    bool SendToComPort(int port, const std::string& text) override
    {
        ComPort& com = g_ComPorts[port];
        if (com.bound_file == 0)
            return false;
        com.rx += common::ToUtf16(text);
        return true;
    }

    void DriveInputLevel(int gp) override
    {
        if (IsRunActive())
            SeeInputEdge(gp);
    }

    bool ReadPinUses() override { return false; }

    bool CountsItsPins() override { return false; }

    // The host interpreter reads both as it goes.
    void FollowIrLoopBack() override {}
    void FollowWiiKind() override {}
    void FollowPanelCsPins() override {}

    // Its pin statements follow the wiring as they go, count the steps in StepperMotor::counted, and TMC22XX writes
    // g_TmcDrivers itself.
    void FollowStepperWiring() override {}
    StepperCounts StepperPositions() override
    {
        StepperCounts counts;
        for (int motor = 0; motor < kStepperMotorCount; ++motor)
            counts.steps[motor] = HostStepperMotorPosition(motor);
        return counts;
    }
    void ReadTmcDrivers() override {}

    void SendBrowserRequest() override { SendHostBrowserRequest(g_WebExchange.last_path); }

    // Its web server answers the Web Browser window alone.
    bool ServesWebOnPcPort() override { return false; }

    // Its sounds take the switch from ApplySoundVolumes, which Mute Sound calls whichever engine runs.
    void FollowSoundMute() override {}
};

} // namespace

DeviceLink& GetHostDeviceLink()
{
    static HostDeviceLink link;
    return link;
}

} // namespace host
