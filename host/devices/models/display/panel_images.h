// Several LCD panels on one bus, each picked by its own chip-select pin. The display picture holds the panel that is
// being drawn on; every panel keeps its own picture while another is picked.
#pragma once

#include "host/devices/models/display/picture.h"

#include <string>
#include <string_view>

namespace host {

inline constexpr size_t kMaxPanels = 8;

struct PanelImages {
    struct Panel {
        int cs_pin;
        Picture image;
    };

    std::vector<Panel> panels; // empty for one ordinary panel
    unsigned SelectedMask = 0;
    size_t touch_panel = 0;
    size_t mouse_panel = 0;
};

inline PanelImages g_PanelImages;

// Takes a list such as "GP20, GP21T". Gives the reason when it is refused, and then changes nothing.
[[nodiscard]] std::string SetPanelCsPins(std::string_view text);

// Makes every panel black, at the display's size.
void FreePanelImages();

// Bit i is set while panel i's pin is an output that is driven low.
unsigned ActivePanelCsMask();

// After pins have changed.
void UpdateActivePanelsByCs();

void CopyDisplayToActivePanels();

} // namespace host
