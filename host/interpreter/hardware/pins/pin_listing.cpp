// LIST PINS: every GPIO of the board and what it is used for.
#include "host/interpreter/hardware/pins/pin_listing.h"

#include "host/devices/models/device_link.h"
#include "host/devices/models/pin_texts.h"
#include "host/devices/models/pins.h"
#include "host/interpreter/core/console.h"

#include <optional>

namespace host {
namespace {

constexpr size_t kGpColumn = 6;
constexpr size_t kPinColumn = 5;

std::string Padded(std::string text, size_t width)
{
    text.resize(std::max(text.size(), width), ' ');
    return text;
}

std::string HostLine(int gp)
{
    const PinState& pin = g_PinState[gp];
    std::string use = GetPinModeName(gp);
    if (!pin.program_name.empty())
        use += "  (" + pin.program_name + ")";
    return Padded(GpName(gp), kGpColumn) + Padded(GetPinPlaceText(gp), kPinColumn) + use;
}

// The core's own words for a pin, or nothing for one that it does not have.
std::optional<std::string> CoreLine(int gp)
{
    if (gp >= std::ssize(g_CorePinUses) || !g_CorePinUses[gp])
        return std::nullopt;
    const CorePinUse& use = *g_CorePinUses[gp];
    return Padded(GpName(gp), kGpColumn) + Padded(std::to_string(use.pin), kPinColumn) + use.text;
}

} // namespace

void PrintPinUsage()
{
    const bool from_core = CurrentDeviceLink().ReadPinUses();
    std::string listing = "GPIO  Pin  Use";
    for (int gp = 0; gp <= g_Board.highest_gp; ++gp) {
        const std::optional<std::string> line = from_core ? CoreLine(gp) : HostLine(gp);
        if (line)
            listing += "\n" + *line;
    }
    PrintMultiLine(0, listing);
}

} // namespace host
