// The Display window's panels on the core: with several on one SPI bus, the core learns their chip-select pins.
#include "host/bridge/core/core_table.h"
#include "host/bridge/devices/core_asks.h"
#include "host/bridge/run/core_run.h"
#include "host/devices/models/display/panel_images.h"

#include <vector>

namespace host {
namespace {

CoreAnswer SendPanelCsPinsToCore(int)
{
    if (!g_CoreRunActive || !g_CoreApi.qln_lcd_panels)
        return std::nullopt;
    std::vector<int> pins;
    for (const PanelImages::Panel& panel : g_PanelImages.panels)
        pins.push_back(panel.cs_pin);
    g_CoreApi.qln_lcd_panels(pins.size() < 2 ? 0 : static_cast<int>(pins.size()), pins.data());
    return 1;
}

const CoreStep kSendPanels{CoreMoment::RunStart, [] { SendPanelCsPinsToCore(0); }};
const CoreAnswerer kPanelsChanged{CoreAsk::PanelCsPins, SendPanelCsPinsToCore};

} // namespace
} // namespace host
