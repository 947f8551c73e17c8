// The display as every drawing routine sees it: ten driver entries, a size and the current colours. Whatever shows
// pixels (a panel, a memory display, a frame buffer, video memory) installs its own entries. Firmware thread only.
#pragma once

#include "firmware/graphics/colours.h"
#include "firmware/graphics/rect.h"

#include <cstdint>

namespace fw {

// Raises "Display not configured".
[[noreturn]] void DisplayNotSet();

// The same with the signature of a driver entry: what an entry holds while no driver offers it.
template <typename... Arguments>
void EntryNotSet(Arguments...)
{
    DisplayNotSet();
}

using PixelEntry = void (*)(int x, int y, int colour);
using RectangleEntry = void (*)(int x1, int y1, int x2, int y2, int colour);
using BitmapEntry = void (*)(int x, int y, int width, int height, int scale, int foreground, int background,
                             const uint8_t* bits);
using ScrollEntry = void (*)(int lines);
using WriteEntry = void (*)(int x1, int y1, int x2, int y2, const uint8_t* pixels);
using ReadEntry = void (*)(int x1, int y1, int x2, int y2, uint8_t* pixels);
using FastWriteEntry = void (*)(int x1, int y1, int x2, int y2, int transparent, const uint8_t* pixels);

// Corners come in any order. Drivers clamp each coordinate on its own, so a rectangle wholly beyond an edge collapses
// onto that edge; a caller that does not want this clips first.
extern PixelEntry DrawPixel;
extern RectangleEntry DrawRectangle;
extern BitmapEntry DrawBitmap; // see bitmap.h; a background of kNoColour is transparent
extern ScrollEntry ScrollLCD;  // up for a positive count
extern WriteEntry DrawBuffer;  // the clamped rectangle row by row, `kBytesPerPixel` each
extern ReadEntry ReadBuffer;
extern WriteEntry DrawBLITBuffer; // a pair in a form of the driver's own, at most `kBytesPerPixel` each
extern ReadEntry ReadBLITBuffer;
// Memory surfaces only: packed pixels over the rectangle as passed, not clamped. Unless `transparent` is -1, pixels
// equal to `sprite_transparent` are skipped.
extern FastWriteEntry DrawBufferFast;
extern ReadEntry ReadBufferFast;

// A one-pixel `DrawRectangle`, for drivers that have nothing quicker.
void DrawPixelNormal(int x, int y, int colour);

struct DisplayDriver {
    PixelEntry draw_pixel = EntryNotSet;
    RectangleEntry draw_rectangle = EntryNotSet;
    BitmapEntry draw_bitmap = EntryNotSet;
    ScrollEntry scroll = EntryNotSet;
    WriteEntry draw_buffer = EntryNotSet;
    ReadEntry read_buffer = EntryNotSet;
    WriteEntry draw_blit_buffer = EntryNotSet;
    ReadEntry read_blit_buffer = EntryNotSet;
    FastWriteEntry draw_buffer_fast = EntryNotSet;
    ReadEntry read_buffer_fast = EntryNotSet;
};

// For display initialisers: fills the entries, and remembers them as the display's own. `{}` removes the display.
void InstallDisplayDriver(const DisplayDriver& driver);
const DisplayDriver& InstalledDisplayDriver();

// For frame buffers: fills the entries for the time being.
void UseDisplayDriver(const DisplayDriver& driver);

inline bool CanReadDisplay()
{
    return ReadBuffer != ReadEntry{EntryNotSet};
}

inline bool CanScrollDisplay()
{
    return ScrollLCD != ScrollEntry{EntryNotSet};
}

// The display type in use (panel_table.h). `Option.DISPLAY_TYPE` is the configured one; MODE makes them differ.
extern int DISPLAY_TYPE;

extern int16_t HRes, VRes;               // the size being drawn on, after orientation; 0 without a display
extern int16_t DisplayHRes, DisplayVRes; // the panel's own size, in landscape

extern int gui_fcolour, gui_bcolour;
extern int last_fcolour, last_bcolour; // as COLOUR left them
extern int PromptFC, PromptBC;         // restored at the prompt

inline Rect DisplayArea()
{
    return {0, 0, HRes - 1, VRes - 1};
}

// Orders the corners and moves each onto the display.
inline Rect ClampToDisplay(int x1, int y1, int x2, int y2)
{
    const auto clamp = [](int value, int size) { return std::max(std::min(value, size - 1), 0); };
    return Rect::Between(clamp(x1, HRes), clamp(y1, VRes), clamp(x2, HRes), clamp(y2, VRes));
}

inline void FillRect(const Rect& area, int colour)
{
    DrawRectangle(area.left, area.top, area.right, area.bottom, colour);
}

inline void WriteRect(const Rect& area, const uint8_t* pixels)
{
    DrawBuffer(area.left, area.top, area.right, area.bottom, pixels);
}

inline void ReadRect(const Rect& area, uint8_t* pixels)
{
    ReadBuffer(area.left, area.top, area.right, area.bottom, pixels);
}

int GetPixel(int x, int y);

// Sets the panel's own size and, by the configured orientation, `HRes` and `VRes`.
void SetPanelSize(int width, int height);

// The rows from the top that the console uses.
int ConsoleAreaHeight();

// Raise "Display not configured" and "Invalid on this display".
void CheckDisplay();
void CheckDisplayCanBeRead();

// Does nothing without a display.
void ClearScreen(int colour);

// Returns to the default font and colours, and removes the GUI controls.
void ResetDisplay();

// Hides the pointer, then scrolls.
void ScrollDisplay(int lines);

// The part of a buffered panel that has changed since the last refresh, in the panel's own coordinates.
extern int16_t low_x, low_y, high_x, high_y;

void MarkChanged(const Rect& area);
// Returns the changed part, cut to `limits`, and empties it.
Rect TakeChangedArea(const Rect& limits);

// Sends the changed part of a buffered panel to the device.
void Display_Refresh();

// How every drawing statement ends: `Display_Refresh` while OPTION AUTOREFRESH is on.
void AutoRefresh();

} // namespace fw
