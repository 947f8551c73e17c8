// The command layer of the SPI panels, for their drivers. The CD line is low for a command byte and high for data.
#pragma once

#include "firmware/graphics/display.h"
#include "firmware/graphics/panels/init_sequence.h"
#include "firmware/graphics/panels/panels.h"

#include <span>

namespace fw {

// Sets the bus up for the panel and selects it.
void SetCS();
void DeselectPanel();

void SetDataMode(bool is_data);
void SendToPanel(std::span<const uint8_t> bytes);
void ReceiveFromPanel(std::span<uint8_t> bytes);

// Selects and deselects the panel around each byte.
extern const CommandPort kSpiPanelPort;

// Opens a window of panel rows with `kMemoryWrite` or `kMemoryRead`, and leaves the panel selected for its pixels.
void DefineRegionSPI(const Rect& window, PanelCommand access);

// The low byte of the line that the controller is showing; for the types with `HasScanLineRegister`.
int GetLineILI9341();

// The drawing entries of a colour panel.
DisplayDriver SpiColourDriver();

} // namespace fw
