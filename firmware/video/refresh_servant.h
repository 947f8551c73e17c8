// The display servant of the buffered RGB332 panels. On the board the second core takes its commands from the
// inter-core queue and sends the changed part of the memory screen to the panel through the live colour table. Here
// each command is carried out on the firmware thread when it is given, and the panel is the picture of what it has been
// sent: its memory, addressed as the memory screen is, and the start row of its own vertical scroll.
#pragma once

#include <array>
#include <cstdint>

namespace fw {

// The colour sent for each RGB332 byte: the working table that MAP n = edits and the live one. Kept as 24-bit colours,
// since the simulated panel takes whatever format its controller reads.
extern std::array<int, 256> remap_LUT, RGB332_LUT;
void ResetColourTables();
// MAP n = colour: the working entry, in the panel's pixel format.
void SetColourEntry(int index, int colour);

// At the panel's start-up: a dark panel, scrolled to row 0.
void ResetPanelPicture();

// Command 6: that rectangle of the drawing, its rows found in the memory screen from scroll start `start`.
void copybuffertoscreen(int x1, int y1, int x2, int y2, int start);

// Command 7: the panel's own scroll start.
void SetPanelScrollStart(int row);

// Sends the changed rectangle and empties it. Nothing unless a buffered panel is configured.
void RefreshBufferedPanel();

// The background poll: every 20 ms, while OPTION AUTOREFRESH is on.
void PollPanelRefresh();

// REFRESH on these panels: the changed rectangle, only while OPTION AUTOREFRESH is off. False on other displays.
bool BufferedPanelRefreshStatement();

// The host's view of the panel: its own size (an SSD1963 shows each pixel as 2 x 2), a new frame for every command.
int PanelPictureInfo(int* w, int* h, int* frames);
int PanelPictureFrame(uint32_t* px, int max);

} // namespace fw
