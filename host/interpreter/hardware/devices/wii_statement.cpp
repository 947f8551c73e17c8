// WII and DEVICE(WII ...): a Nunchuck or a Classic controller on the system I2C bus, played by the Wii window.
#include "host/devices/models/frontend.h"
#include "host/devices/models/modules.h"
#include "host/devices/models/peripherals/game_controllers.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/evaluator.h"
#include "host/interpreter/core/program/program_lines.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/hardware/devices/controller_statements.h"

namespace host {
namespace {

constexpr int64_t kNunchuckIdentity = 0xA4200000;
constexpr int64_t kClassicIdentity = 0xA4200101;

std::string KindName(WiiKind kind)
{
    return kind == WiiKind::Nunchuck ? "NUNCHUCK" : "CLASSIC";
}

void CloseWii()
{
    // The mask, the shown kind and the controller's values stay; the next OPEN sets the mask
    // again.
    g_WiiState.open_kind = WiiKind::None;
    g_WiiState.routine.clear();
    g_WiiState.pending = false;
}

void OpenWii(WiiKind kind)
{
    if (!Require(GetSystemI2cBusName() != "Not set", "System I2C not set"))
        return;
    // The result is ignored because the comma is optional: a routine may follow OPEN with or
    // without it.
    AcceptText(",");
    std::string routine;
    // Without a mask argument, every button is selected.
    uint32_t mask = kWiiAllButtons;
    if (!AtStatementEnd()) {
        routine = ScanName();
        if (!Require(!routine.empty() && IsSubOrLabel(routine), "Interrupt routine " + routine + " not found"))
            return;
        if (AcceptText(",")) {
            if (!Require(kind == WiiKind::Classic, "WII NUNCHUCK OPEN takes no button mask"))
                return;
            const int64_t value = EvalInteger();
            if (!Require(value >= 0 && value <= kWiiAllButtons, "WII CLASSIC OPEN: the button mask is 0 to 32767"))
                return;
            mask = uint32_t(value);
        }
    }
    if (!ExpectStatementEnd())
        return;
    WiiState& wii = g_WiiState;
    // Opening the same kind again is allowed and replaces its routine and mask; the other kind has
    // to be closed first. The test comes before any write to g_WiiState, so a refusal leaves the
    // open controller as it was.
    if (wii.open_kind != WiiKind::None && wii.open_kind != kind) {
        return SetInterpreterError("Only one Wii controller can be open: WII " + KindName(wii.open_kind) +
                                   " CLOSE first");
    }
    // A controller of the right kind is not switched again.
    if (wii.kind != kind)
        SetWiiKind(kind);
    wii.open_kind = kind;
    wii.routine = routine;
    wii.pending = false;
    wii.mask = mask;
    // Only a window that is already shown is updated; OPEN does not bring up a hidden one.
    if (g_ModuleShown[Module::Wii])
        ShowModuleWindow(Module::Wii, true);
    AddSimulationLogLine("WII " + KindName(kind) + " OPEN: use the Wii controller window");
}

// The calibration that a Nunchuck reports, which the simulated one has fixed.
struct NunchuckConstant {
    std::string_view item;
    int64_t value;
};

constexpr NunchuckConstant kNunchuckConstants[] = {
    {"AX0", 512}, {"AY0", 512}, {"AZ0", 512}, {"AX1", 712}, {"AY1", 712}, {"AZ1", 712},
    {"JXL", 30},  {"JYB", 30},  {"JXC", 128}, {"JYC", 128}, {"JXR", 225}, {"JYT", 225},
};

// The order is part of the meaning: a name's index is its slot in g_WiiState.values. JX reads slot
// 0 and AZ slot 4, while for a Classic the same slots hold LX and L. Reordering a list would
// return the wrong axis.
constexpr std::string_view kNunchuckAxes[] = {"JX", "JY", "AX", "AY", "AZ"};
constexpr std::string_view kClassicAxes[] = {"LX", "LY", "RX", "RY", "L", "R"};

template <size_t N>
int AxisIndex(const std::string_view (&names)[N], std::string_view item)
{
    for (size_t k = 0; k < N; ++k) {
        if (names[k] == item)
            return int(k);
    }
    return -1;
}

void ReadNunchuck(InterpValue& result, const std::string& item)
{
    const WiiState& wii = g_WiiState;
    if (const int axis = AxisIndex(kNunchuckAxes, item); axis >= 0)
        return SetValueInteger(result, wii.values[axis]);
    if (item == "C" || item == "Z")
        return SetValueInteger(result, wii.buttons >> (item == "C" ? 0 : 1) & 1);
    if (item == "T")
        return SetValueInteger(result, kNunchuckIdentity);
    for (const NunchuckConstant& constant : kNunchuckConstants) {
        if (constant.item == item)
            return SetValueInteger(result, constant.value);
    }
    SetInterpreterError("DEVICE(NUNCHUCK ...) items: JX JY AX AY AZ C Z T, and AX0 AY0 AZ0 AX1 AY1 AZ1 JXL JXC JXR "
                        "JYT JYC JYB");
}

void ReadClassic(InterpValue& result, const std::string& item)
{
    const WiiState& wii = g_WiiState;
    // L and R are found here as axes, slots 4 and 5. Buttons are read together through B, as one
    // word of bits.
    if (const int axis = AxisIndex(kClassicAxes, item); axis >= 0)
        return SetValueInteger(result, wii.values[axis]);
    if (item == "B")
        return SetValueInteger(result, wii.buttons);
    if (item == "T")
        return SetValueInteger(result, kClassicIdentity);
    SetInterpreterError("DEVICE(WII ...) items: LX LY RX RY L R B T");
}

const RunReset kReset{CloseWii, ResetTime::RunStart};
// Built on g_WiiState itself, so the routine and pending flag that OpenWii and CloseWii set are
// the ones it works from.
const InterruptSource kInterrupt{InterruptPriority::Wii, g_WiiState};

} // namespace

void StmtWii()
{
    // CLASSIC may be left out: WII OPEN means the same as WII CLASSIC OPEN.
    WiiKind kind = WiiKind::Classic;
    if (AcceptKeyword("NUNCHUCK"))
        kind = WiiKind::Nunchuck;
    else
        AcceptKeyword("CLASSIC");
    const std::string word = ScanName();
    if (word == "CLOSE") {
        // Closing a kind that is not open is accepted and changes nothing.
        if (ExpectStatementEnd() && g_WiiState.open_kind == kind)
            CloseWii();
        return;
    }
    if (word != "OPEN") {
        return SetInterpreterError(
            "Use WII CLASSIC OPEN [sub [, mask]], WII NUNCHUCK OPEN [sub] or WII CLASSIC | NUNCHUCK CLOSE");
    }
    OpenWii(kind);
}

void FnDeviceWii(InterpValue& result, int kind)
{
    const std::string item = ScanName();
    if (!ExpectText(")", "Expected )"))
        return;
    const WiiKind asked = WiiKind(kind);
    // Both kinds share one set of values, so an item is read only while the kind asked for is the
    // open one.
    if (!Require(g_WiiState.open_kind == asked, "WII " + KindName(asked) + " OPEN has not been run"))
        return;
    if (asked == WiiKind::Nunchuck)
        ReadNunchuck(result, item);
    else
        ReadClassic(result, item);
}

} // namespace host
