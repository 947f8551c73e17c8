// The game controllers of the Wii and USB Gamepad windows as the core's I2C and USB host see them: their state is
// passed on in every turn of a run.
#include "common/text/split.h"
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/devices/models/board.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/peripherals/game_controllers.h"

#include <regex>

namespace host {
namespace {

// NUNCHUCK OPEN before any CLASSIC OPEN or WII OPEN makes it a Nunchuck; any other use, a Classic.
WiiKind KindUsedBy(const std::string& program)
{
    static const std::regex kUse(R"(\b(WII|NUNCHUCK|CLASSIC)\b)", std::regex::icase);
    if (!std::regex_search(program, kUse))
        return WiiKind::None;
    const std::string upper = common::UpperCase(program);
    const size_t nunchuck = upper.find("NUNCHUCK OPEN");
    const bool first =
        nunchuck != upper.npos && nunchuck < upper.find("CLASSIC OPEN") && nunchuck < upper.find("WII OPEN");
    return first ? WiiKind::Nunchuck : WiiKind::Classic;
}

void PrepareCoreWii()
{
    WiiState& wii = g_WiiState;
    wii.core_kind = WiiKind::None;
    if (!g_CoreApi.qln_wii)
        return;
    const WiiKind kind = KindUsedBy(g_CoreRunProgram);
    if (kind == WiiKind::None)
        return;
    if (kind != wii.kind)
        SetWiiKind(kind);
    wii.core_kind = kind;
    if (GetModuleFlag(Module::Wii))
        ShowModuleWindow(Module::Wii, true);
}

// The run on the core that is given a controller is given the one that the window now shows.
CoreAnswer FollowWiiKind(int)
{
    WiiState& wii = g_WiiState;
    if (wii.core_kind != WiiKind::None)
        wii.core_kind = wii.kind;
    return 1;
}

void PushCoreWii()
{
    if (!g_CoreApi.qln_wii)
        return;
    const auto& v = g_WiiState.values;
    g_CoreApi.qln_wii(int(g_WiiState.core_kind), int(v[0]), int(v[1]), int(v[2]), int(v[3]), int(v[4]), int(v[5]),
                      int(g_WiiState.buttons));
}

// A pad that is not plugged in is announced as none.
void PushCoreGamepads()
{
    if (!g_Board.usb || !g_CoreApi.qln_usb_pad)
        return;
    for (int channel = kFirstUsbPadChannel; channel <= kLastUsbPadChannel; ++channel) {
        const GamepadChannel& pad = g_GamepadState.channels[channel];
        const auto& a = pad.axes;
        g_CoreApi.qln_usb_pad(channel, pad.plugged ? int(pad.type) : 0, a[0], a[1], a[2], a[3], a[4], a[5],
                              int(pad.buttons));
    }
}

const CoreStep kPrepareWii{CoreMoment::RunStart, PrepareCoreWii};
const CoreStep kPushWii{CorePoll::UsbInput, PushCoreWii};
const CoreStep kEndWii{CoreMoment::RunEnding, [] { g_WiiState.core_kind = WiiKind::None; }};
const CoreStep kPushGamepads{CorePoll::UsbInput, PushCoreGamepads};
const CoreAnswerer kWiiKind{CoreAsk::WiiController, FollowWiiKind};

} // namespace
} // namespace host
