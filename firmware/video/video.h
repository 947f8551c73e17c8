// What the rest of the firmware asks of the video editions: their start-up, their colour modes and the screen that
// the host is shown. Outside those editions the calls are never made.
#pragma once

#include "firmware/graphics/rect.h"

#include <cstdint>

namespace fw {

extern int HDMIres; // the resolution that the scan-out runs, -1 before it has started

// At start-up: reserves the video memory, starts the scan-out and the configured colour mode.
void StartVideo();

// The built-in keyboard of the boards without video, each millisecond.
void TickBufferedPanels();

// Each millisecond, on the tick.
void TickScanOut();
void StartScanOut();

// Switches the colour mode, 1 to 5, clearing the screen if asked. Raises "Mode not available in this resolution"
// before changing anything.
void qln_fw_setmode(int mode, bool clear);

// The colour mode after NEW (cleared) and END (as it stands): the current one again, with its font, its drivers and
// no frame buffers. FM goes back to the configured mode, cleared, when another one is in force.
void ResetVideoModeAfterNew();
void ResetVideoModeAfterEnd();
void ResetVideoModeForFileManager();

// From ResetDisplay: the drawing size and drivers of the current mode, and its tiles.
void InstallVideoMode();
// All of ClearScreen in these editions.
void ClearVideoScreen(int colour);
// FONT at the prompt: MODE 1's tiles follow the font's height.
void FitTilesToFont();
// BLIT in MODE 1 moves the tile colours with whole tiles.
void mode1_blit_tiles(const Rect& area, Point place);

// The editor's screen: on the HDMI boards a screen too narrow for it gives way to the tiled mode, with the editor's
// font, until it is left. Each does nothing elsewhere, and leaving does nothing unless the editor entered.
void EnterEditorScreen();
void LeaveEditorScreen();

// A character of the editor's mark mode on the tiled screen with colour coding: its cells take the mark's colour
// while `reverse`, else the default background, and the glyph already there stays. False where that does not apply,
// for the caller to draw the character itself.
bool DisplayPutClever(char character, bool reverse);

// FRAMEBUFFER in these editions, and the closing of its buffers.
void VideoFrameBufferStatement(const uint8_t* text);
void CloseVideoFrameBuffers();

// The colour that a MODE 5 pixel shows, through the live map.
int Mode5Colour(int colour);
// The colour that a pixel read from the screen shows: in MODE 5 of the HDMI editions, whose screen keeps map
// indexes, its entry in the live map; elsewhere itself. PIXEL( ) and the saved pictures show what is seen, while BLIT
// READ keeps the indexes, so that BLIT WRITE puts back the same pixels whatever the map holds.
int ShownColour(int colour);

// OPTION RESOLUTION
void ResolutionOption(const uint8_t* text);

// The host's view of the scan-out.
int VideoDisplayInfo(int* w, int* h, int* frames);
int VideoDisplayFrame(int panel, uint32_t* px, int max);
const char* VideoDisplayLoop();

} // namespace fw
