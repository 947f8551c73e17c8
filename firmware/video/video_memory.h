// The state that the video editions' modes, colour maps, tiles and scan-out share. Firmware thread, except where told.
#pragma once

#include "firmware/graphics/colours.h"
#include "firmware/video/video_timing.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace fw {

// The video memory, reserved at start-up for the stored resolution.
extern uint32_t framebuffersize;
extern uint32_t ScreenSize;                // of the current mode
extern std::array<uint32_t, 6> ModeSizes; // MODE1SIZE to MODE5SIZE at 1 to 5
extern VideoTiming timing;                 // of the resolution in force
extern int video_resolution;               // its code

// The scan-out's position, moved on by the tick; `video_frames` counts the frames that have begun.
extern std::atomic<int> v_scanline;
extern std::atomic<uint32_t> video_frames;

// Waits until the scan-out begins a frame, at most `limit_us` (0: without a limit, as long as it runs).
void WaitForFrameStart(uint64_t limit_us);

// Layers: the index of a layer that lets the one below show, that of the second layer and that of MODE 4.
extern uint8_t transparent, transparents;
extern uint16_t RGBtransparent;
extern bool mergedread;

// Tiles of MODE 1.
extern int ytileheight;
extern int X_TILE, Y_TILE;
extern uint16_t* tilefcols; // RGB555 (HDMI at the 16-bit resolutions) or packed RGB121 (VGA)
extern uint16_t* tilebcols;
extern uint8_t* tilefcols_w; // RGB332, HDMI at the 8-bit resolutions
extern uint8_t* tilebcols_w;

// Colour maps: the working copies that MAP n = colour edits, and the live ones that the scan-out reads.
extern std::array<uint16_t, 256> map256, remap256;         // RGB555 of an 8-bit index
extern std::array<uint32_t, 16> map16pairs, remap555;      // RGB555 twice
extern std::array<uint32_t, 16> map16quads, remap332;      // RGB332 four times
extern std::array<int, 256> remap;                          // VGA: 24-bit colours
extern std::array<uint8_t, 16> map16;                       // VGA: the RGB121 sent for a stored 4-bit colour

constexpr uint16_t RGB121pack(int colour)
{
    return static_cast<uint16_t>(common::PackRgb121(colour) * 0x1111);
}

// Whether MODE 1 keeps its tile colours as RGB555 (or packed RGB121), rather than a byte of RGB332.
bool HasWideTiles();

// Every tile gets these colours, in the form of the resolution.
void FillTiles(int foreground, int background);

// Sets the tiles of an area, clipped to the grid; kNoColour leaves a colour as it is.
void SetTiles(int column, int row, int columns, int rows, int foreground, int background);

void mapreset();
void settiles();

} // namespace fw
